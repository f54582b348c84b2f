// What the library hands to a caller.
#ifndef KO_HANDLE_H_
#define KO_HANDLE_H_

// A session, a list, an item, a file or an image. Every handle knows which it is, and
// KO_ATTR_OBJECT_TYPE tells.
typedef struct KoObject* KoHandle;

#endif  // KO_HANDLE_H_

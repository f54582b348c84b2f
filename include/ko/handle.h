// What the library hands to a caller.
#pragma once

// A session, a list, an item, a file or an image. Every handle knows which it is, and
// KO_ATTR_OBJECT_TYPE tells.
typedef struct KoObject* KoHandle;

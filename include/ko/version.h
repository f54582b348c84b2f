// The version of the library.
#ifndef KO_VERSION_H_
#define KO_VERSION_H_

// What KoVersion answers.
#define KO_VERSION 8033

#endif  // KO_VERSION_H_

// How the library's calls are exported, and the calling convention of those calls and of the
// procedures that it calls back.
#ifndef KO_CALLING_CONVENTION_H_
#define KO_CALLING_CONVENTION_H_

#ifdef _WIN32
#define KO_API  // the module definition file exports each call, at its ordinal
#define KO_CALL __cdecl
#else
#define KO_API __attribute__((visibility("default")))
#define KO_CALL
#endif

#ifdef __cplusplus
#define KO_BEGIN_CALLS extern "C" {
#define KO_END_CALLS }
#else
#define KO_BEGIN_CALLS
#define KO_END_CALLS
#endif

#endif  // KO_CALLING_CONVENTION_H_

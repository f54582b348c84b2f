// Opening and closing lists, and reading and setting the attributes of any handle.
//
// Wherever a call takes a list, an extended view stands for the list that it shows.
#ifndef KO_HANDLE_CALLS_H_
#define KO_HANDLE_CALLS_H_

#include <stdint.h>

#include "ko/calling_convention.h"
#include "ko/errors.h"
#include "ko/handle.h"
#include "ko/list_types.h"
#include "ko/object_types.h"

KO_BEGIN_CALLS

// Opening. Close each answer with KoClose.

// Opens a list of one of the KO_TYPE_ types, which stands on its first item if it has any. `parent`
// is a list or NULL, as the type says; for KO_TYPE_ARCHIVE it is a path.
KO_API KoHandle KO_CALL KoOpen(KoHandle session, const void* parent, uint32_t type);
// Opens KO_TYPE_FILTERED_DIRECTORY or KO_TYPE_FILTERED_PRIVATE_DIRECTORY with a filter, whose words
// end in a 0. With a NULL or empty filter it is KoOpen.
KO_API KoHandle KO_CALL KoOpenFiltered(KoHandle session, const void* parent, uint32_t type,
                                       const uint32_t* filter);
// Opens an extended view of the list that KoOpenFiltered gives, and which the view then owns.
KO_API KoHandle KO_CALL KoOpenExtended(KoHandle session, const void* parent, uint32_t type,
                                       const uint32_t* filter);
// Opens a list that stands on the item of that id. It needs a login, and takes these KO_OBJECT_
// types: MESSAGE, FOLDERS, BOARDS, COMBINED_BOARDS, OFFERED_BOARDS, USER_LINKS, USER_BACK_LINKS,
// RIGHTS_LINKS, EXCHANGE_SETTINGS, and BOARD_MESSAGE, for which alone `board` counts: it is the
// board's id in a list of boards.
KO_API KoHandle KO_CALL KoOpenFromID(KoHandle session, uint32_t id, uint32_t object_type,
                                     uint32_t board);
// Opens the messages of the folder on which the list stands, each conversation in its order; a
// board's come in their usual order. The answer stands on no message yet.
KO_API KoHandle KO_CALL KoOpenThreadedMsgs(KoHandle list);
// Opens the message's recipients of the KO_RECIPIENT_ kinds in `mask`. The answer stands on none
// yet.
KO_API KoHandle KO_CALL KoOpenRecips(KoHandle message, uint32_t mask);
// Closes what the calls above have opened, and leaves any other handle alone. Always answers KO_OK.
KO_API KoError KO_CALL KoClose(KoHandle list);

// Any handle.

// One of the KO_TYPE_ numbers, or 0. Lists that differ only in what they hold share one.
KO_API uint32_t KO_CALL KoType(KoHandle handle);
// Answers what the last call has left in the handle, and clears it. KO_OK for NULL.
KO_API KoError KO_CALL KoGetLastError(KoHandle handle);
// Takes in what other programs have changed. Answers 1 when it has, 0 for NULL and for a handle
// that has nothing to take in, or a failure. The two are the same.
KO_API KoError KO_CALL KoRefresh(KoHandle handle);
KO_API KoError KO_CALL KoRefreshNow(KoHandle handle);

// Attributes.

// Copies the value into `value`, which has room for as many bytes as KoGetAttrSize tells. A failure
// leaves it as it was, except that an absent text or number of a message's header, and any
// attribute that answers KO_ERR_UNKNOWN_ATTRIBUTE, is written as empty or 0, although its size is
// told as 0: give a text's buffer one byte at least.
KO_API KoError KO_CALL KoGetAttribute(KoHandle handle, uint32_t id, void* value);
// The size of the value in bytes; that of a text includes its terminator. A failure tells 0.
KO_API KoError KO_CALL KoGetAttrSize(KoHandle handle, uint32_t id, uint32_t* size);
// `value` points at the value, also at a number. For KO_ATTR_ORIGINAL_MESSAGE it is a handle. A
// message's presence flags (KO_ATTR_RECEIPT_REQUESTED, KO_ATTR_HEADER_FLAG_2 and _3) take a
// non-zero 16-bit value and then clear it to 0, so theirs must be a writable variable.
KO_API KoError KO_CALL KoSetAttribute(KoHandle handle, uint32_t id, const void* value);
// For a value that has no fixed size and no terminator. `data` may be NULL when `length` is 0.
KO_API KoError KO_CALL KoSetBinaryAttr(KoHandle handle, uint32_t id, const void* data,
                                       uint32_t length);

KO_END_CALLS

#endif  // KO_HANDLE_CALLS_H_

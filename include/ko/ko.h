// Ko, the post-office engine of a LAN mail system. This header and those that it includes are the
// manual; a program includes this one only.
//
// A post office is a directory, which many programs on many machines use at once. A program opens a
// session on it and logs a user in. All else is done through handles, most of which are lists: a
// list stands on one item at a time, and its attributes are that item's.
//
//   KoHandle directory = KoOpen(session, NULL, KO_TYPE_DIRECTORY);
//   for (uint32_t id = KoFirst(directory); id != 0; id = KoNext(directory)) {
//     KoGetAttribute(directory, KO_ATTR_NAME, name);
//   }
//   KoClose(directory);
//
// Ownership. A handle is the caller's from the call that answers it to the closing call of its
// family. Close a handle before the one that it was opened under, and all of them before logging
// out. The library keeps no table of handles, so it cannot notice that one was closed too early or
// is used after its close. It keeps no pointer to a caller's text, buffer or table.
//
// Errors. A call that answers a KoError answers KO_OK or a negative code. One that answers a
// handle, an id or a count answers NULL or 0 when it fails. Either way the outcome is left in the
// handle that is the call's first argument, where KoGetLastError finds it until the next call.
//
// Null and unsuitable arguments. A NULL handle, or one of another class than the call takes, makes
// the call fail and do nothing: with KO_ERR_FAILED, NULL or 0, unless the call says otherwise. So
// does any other NULL pointer to which the call gives no meaning.
//
// Threads. Any thread may make any call. One lock admits one call at a time in the whole process.
// The only threads of the library's own are those with which a call that files one message in
// several mailboxes, KoSend above all, waits for their syncs at once; they touch nothing of the
// caller's, and are gone when the call returns.
//
// Texts end in a zero. They are in the session's code page, unless their attribute says otherwise.
#ifndef KO_KO_H_
#define KO_KO_H_

// The calls.
#include "ko/administration_calls.h"
#include "ko/directory_calls.h"
#include "ko/file_calls.h"
#include "ko/handle_calls.h"
#include "ko/item_calls.h"
#include "ko/list_calls.h"
#include "ko/message_calls.h"
#include "ko/session_calls.h"

// The attributes, family by family.
#include "ko/attributes.h"
#include "ko/directory_attributes.h"
#include "ko/folder_attributes.h"
#include "ko/item_attributes.h"
#include "ko/link_attributes.h"
#include "ko/message_attributes.h"
#include "ko/message_flags.h"
#include "ko/recipients.h"
#include "ko/session_attributes.h"

#endif  // KO_KO_H_

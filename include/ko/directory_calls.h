// Maintaining the directory, and telling other post offices of its changes. All but the creating
// calls act on the entry on which the list stands.
#ifndef KO_DIRECTORY_CALLS_H_
#define KO_DIRECTORY_CALLS_H_

#include <stdint.h>

#include "ko/calling_convention.h"
#include "ko/errors.h"
#include "ko/handle.h"

// What KoDirCreate makes. The first three are at this post office and need no location.
#define KO_LETTER_USER 'L'
#define KO_LETTER_UNCOUNTED_USER 'R'  // a user who does not count among the active ones
#define KO_LETTER_POST_OFFICE 'P'
// The location names the post office at which these are.
#define KO_LETTER_USER_ELSEWHERE 'l'
#define KO_LETTER_UNCOUNTED_USER_ELSEWHERE 'r'
#define KO_LETTER_POST_OFFICE_ELSEWHERE 'p'
// The location names the entry for which an alias stands.
#define KO_LETTER_ALIAS 'A'
#define KO_LETTER_ALIAS_ELSEWHERE 'a'

KO_BEGIN_CALLS

// Adds an entry to the post office's directory, and stands on it. A person's name is "Last, First".
// The last three may be NULL. It needs KO_RIGHT_ENTRIES.
KO_API KoError KO_CALL KoDirCreate(KoHandle directory, const char* name, uint16_t letter,
                                   const char* comments, const char* location,
                                   const char* password);
// Adds a user (kind 1), a post office (2) or a mailing list (4) to the user's private directory,
// and stands on it. The last two may be NULL. An address may begin with the name of the private
// entry through which this one is reached.
KO_API KoError KO_CALL KoPrivDirCreate(KoHandle private_directory, const char* name, uint16_t kind,
                                       const char* comments, const char* address);

// Moves a user or a post office to another location. A mailbox that it no longer needs is removed
// when `remove_mailbox` is not 0. It needs KO_RIGHT_ENTRIES.
KO_API KoError KO_CALL KoDirChangeAddress(KoHandle directory, const char* location,
                                          uint16_t remove_mailbox);
// As KoDestroy, but when `cascade` points at a value other than 0, the entries that are located at
// this one go too.
KO_API KoError KO_CALL KoDestroyCascade(KoHandle directory, const uint16_t* cascade);

// The entry's property flags. `is_default` receives 1 when it has none of its own, else 0.
KO_API KoError KO_CALL KoDirGetPropFlags(KoHandle directory, uint32_t* flags, uint16_t* is_default);
// Stores the flags, or when `*use_default` is not 0 removes them and gives the default in `flags`.
// It needs KO_RIGHT_PROPERTY_FLAGS.
KO_API KoError KO_CALL KoDirSetPropFlags(KoHandle directory, uint32_t* flags,
                                         const uint16_t* use_default);

// Automatic directory updates. Without a session these answer KO_ERR_NO_SESSION.

// Sends the changes that are waiting, or drops them when `send` is 0. They are gone after a failure
// too.
KO_API KoError KO_CALL KoADESendUpdates(KoHandle session, uint16_t send);
// Tells the post offices that carry the board on which `boards` stands that it is being deleted.
// Call it before the deletion. It needs KO_RIGHT_BOARDS.
KO_API KoError KO_CALL KoADESendBBDelete(KoHandle session, KoHandle boards, uint16_t send);

KO_END_CALLS

#endif  // KO_DIRECTORY_CALLS_H_

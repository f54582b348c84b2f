// Sending, storing and copying messages. `message` is a new message, or a list of messages, which
// stands for the one on which it stands.
#ifndef KO_MESSAGE_CALLS_H_
#define KO_MESSAGE_CALLS_H_

#include <stdint.h>

#include "ko/calling_convention.h"
#include "ko/errors.h"
#include "ko/handle.h"

// What KoAdd does with a message as its source. At KO_POSITION_COPY or KO_POSITION_MOVE it files it
// in the folder of a list of messages, in the same post office.

// Parts to be copied into a new message. It copies what it can, and answers the first failure.
#define KO_PART_RECIPIENTS 0x1U
#define KO_PART_ITEMS 0x10000040U
#define KO_PART_ENCLOSURES 0x80000U  // only of the new message's original
#define KO_PART_SENDER 0x10000002U   // this one stands alone; the others can be ORed together

// In a KO_TYPE_REPLY these take the place of the parts that have the same numbers.
#define KO_REPLY_TO_SENDER 0x10000002U
#define KO_REPLY_TO_ALL 0x1U          // the source's recipients, but for the user himself
#define KO_REPLY_SUBJECT 0x10000020U  // its subject after "Re:", and its conversation

// The options of KoRemoteCopy.
#define KO_COPY_MOVE 0x1U          // the message is deleted here once its copy has been filed
#define KO_COPY_NO_DUPLICATE 0x2U  // answer KO_ERR_ALREADY_COPIED if it is there already

KO_BEGIN_CALLS

// Stores the message once and delivers it to each recipient that this handle has been given. When
// only some got it, the answer is KO_ERR_UNDELIVERABLE; sending it again delivers to all again.
KO_API KoError KO_CALL KoSend(KoHandle message);
// As KoSend for its folders and boards. For all other recipients it waits in the outbox. Without a
// message it answers KO_ERR_MISSING_ARGUMENT.
KO_API KoError KO_CALL KoStoreToOutbox(KoHandle message);
// Stores it, unsent, in the folder on which `folders` stands, or with NULL among the drafts. The
// options are KO_STORE_ bits.
KO_API KoError KO_CALL KoStoreMessageInFolder(KoHandle message, KoHandle folders, uint32_t options);
// The same without options.
KO_API KoError KO_CALL KoSaveDraft(KoHandle message, KoHandle folders);
// Copies a stored message to the user who is logged in to another session, most often at another
// post office. It goes into his folder of the same name, which is created if need be.
KO_API KoError KO_CALL KoRemoteCopy(KoHandle message, KoHandle destination, uint16_t options);
// Makes the message part of the conversation of `original`, and sorts it after that.
KO_API KoError KO_CALL KoSetConversationID(KoHandle message, KoHandle original);

// Goes to the recipient of that name whose location is `address`, or with NULL who has none, and
// answers his id or 0. With KO_MATCH_PREFIX the name may go on, and NULL stands for any location.
// A view does not stand for its list here.
KO_API uint32_t KO_CALL KoMatchRecip(KoHandle recipients, const char* name, const char* address,
                                     uint32_t flags);

KO_END_CALLS

#endif  // KO_MESSAGE_CALLS_H_

// The ways in which a message is submitted. Each stores it once and files it wherever it is to go,
// and leaves the handle fit to be changed and submitted again.
//
// All answer -13 unless a user is logged in, -61 when the message would go nowhere, and -50 when it
// reached some of its places only.
#pragma once

#include <cstdint>

#include "core/api_error.h"

namespace ko {

class List;
class Message;

// To its recipients, with a copy for the sender if he keeps such. Answers -13 when it names a
// sender that this session may not use.
ApiError Send(Message& message);

// The same under any sender's name, for the messages that the library writes itself. No exported
// call leads here with a caller's handle.
ApiError SendAsLibrary(Message& message);

// As `Send`, but only its folders and boards get it now. For all other recipients it waits in the
// outbox.
ApiError StoreToOutbox(Message& message);

// Into the folder on which a list of the user's folders stands, or among the drafts without one,
// and nowhere else. The options are KO_STORE_ bits.
ApiError StoreInFolder(Message& message, List* folders, uint32_t options);

}  // namespace ko

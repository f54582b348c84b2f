// Linking a new message to the one that it encloses.
#pragma once

#include <memory>

#include "core/api_error.h"

namespace ko {

class Handle;
class Message;
class MessageHeader;
class Session;

// The original that a new message of `session` keeps. One of another session is copied now, for
// that session may end before the send. Answers -1 for such a one that encloses others, since
// their bytes can be read only through the other session.
ApiResult<std::shared_ptr<MessageHeader>> TakeOriginal(Session& session,
                                                       std::shared_ptr<MessageHeader> original);

// Encloses the message on which `original` stands, with all that it encloses, and continues its
// conversation. Success is the code KO_ORIGINAL_ENCLOSED. Answers -1 for a handle that is no
// message, when this one has another original already, and as `TakeOriginal` does.
ApiError SetOriginalMessage(Message& message, Handle& original);

}  // namespace ko

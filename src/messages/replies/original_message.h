// Linking a new message to the one that it encloses.
#pragma once

#include "core/api_error.h"

namespace ko {

class Handle;
class Message;

// Encloses the message on which `original` stands, with all that it encloses, and continues its
// conversation. Success is the code KO_ORIGINAL_ENCLOSED. Answers -1 for a handle that is no
// message, and when this one has another original already.
ApiError SetOriginalMessage(Message& message, Handle& original);

}  // namespace ko

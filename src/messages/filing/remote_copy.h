// Copying or moving a message to the user of another session, as between a mobile post office and
// its home.
#pragma once

#include <cstdint>

#include "core/api_error.h"

namespace ko {

class Message;
class Session;

// The current message goes into the folder or onto the board that has the same name there, which is
// created if need be. From the folder summary it goes into the inbox. The options are KO_COPY_
// bits, and a move deletes the source only when the copy is filed.
//
// Answers -13 when the target has no user, or is asked for a board and is not mobile.
ApiError RemoteCopy(Message& message, Session& target, uint16_t options);

}  // namespace ko

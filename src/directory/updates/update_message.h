// The message that carries an update text: from the administrator to the board of the directory
// updates, with the text as its one item.
#pragma once

#include <string_view>

#include "core/api_error.h"

namespace ko {

class Message;

// Fills in a new message, which may have recipients already, and sends it. Answers -1 when the post
// office has no such board.
ApiError SendUpdateMessage(Message& message, std::string_view text);

}  // namespace ko

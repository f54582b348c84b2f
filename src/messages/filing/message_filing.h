// Copying and moving a message to another folder of the same post office. The text is not touched:
// the new entry names the same stored message.
#pragma once

#include <cstdint>

#include "core/api_error.h"

namespace ko {

class Message;

enum class FilingMode : uint8_t { kCopy, kMove };

// Files the source's current message in the destination's folder, where it becomes current. A move
// deletes the source only when the new entry is on disk, so after a failure the message may be in
// both places, but never in neither.
//
// Answers -12 for a source that is no sound stored message, -13 for one that may not be moved, and
// -1 for one that has been deleted or lies in another post office.
ApiError FileMessage(Message& destination, Message& source, FilingMode mode);

// Answers -13 unless this session may take the current message from its place.
ApiError CheckMayMove(Message& message);

}  // namespace ko

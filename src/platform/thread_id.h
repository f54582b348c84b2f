// The ids that tie the messages of one conversation together.
#pragma once

#include <cstddef>

#include "platform/bytes.h"

namespace ko {

inline constexpr size_t kNewThreadIdSize = 22;
inline constexpr size_t kMaxThreadIdSize = 122;

// Given nothing, makes the id of a new conversation. Given a message's id, makes one for an answer
// to it: the same bytes and a few more, so that answers sort after their original and, among
// themselves, by time. An id with no room to grow comes back unchanged.
Bytes qDateAddOrCreateThreadID(ByteView original = {});

}  // namespace ko

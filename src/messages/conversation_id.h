// The id that ties a message to those that it answers. In a header, and for callers, it is the
// 32-bit format followed by the bytes; an entry keeps the two in fields of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/api_error.h"
#include "platform/bytes.h"

namespace ko {

class Message;
class RecordBuffer;

enum class ConversationFormat : uint32_t {
  kFirst = 1,    // the message starts its conversation
  kAnswer = 2,   // it continues one
  kForward = 3,  // it continues one, and is linked to its original
};

struct ConversationId {
  // For a message that starts a conversation.
  static ConversationId New();
  // The header's. Data too short for a format count as none.
  static std::optional<ConversationId> Of(const RecordBuffer& record);
  std::string Data() const;

  ConversationFormat format = ConversationFormat::kFirst;
  Bytes bytes = {};
};

// That of the entry when the message is in a folder, else that of its header.
ApiResult<std::optional<ConversationId>> ReadConversationId(Message& message);

// Takes the callers' form, but chooses the format itself. No bytes at all remove the id.
ApiError SetConversationId(Message& message, ByteView value);

// Makes the message continue the original's conversation. Answers -1, and changes nothing, when the
// original has no id.
ApiError DeriveConversationId(Message& message, Message& original);
// The same, where an original without an id is no failure.
ApiError JoinConversationIfAny(Message& message, Message& original);

}  // namespace ko

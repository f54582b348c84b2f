// Writing the items of a header that belong to the message as a whole.
#pragma once

#include <cstdint>
#include <string>

#include "core/attribute_value.h"
#include "messages/header/record_buffer.h"

namespace ko {

class MessageHeader;
class Session;

inline constexpr size_t kMaxSubjectLength = 60;

// Gives an empty record its code page, and the session's user as its author and its sender. The
// author repeats the sender in the header part, so that a list of messages need not read on.
ApiError SetDefaultHeaderItems(Session& session, RecordBuffer& record, uint16_t code_page);

// Makes this the only field of its type, in the header part.
ApiError SetHeaderItem(RecordBuffer& record, FieldType type, std::string data);

// Answers -1 for an id that is no item that can be set. After any failure the header is as it was.
ApiError SetHeaderAttribute(MessageHeader& header, AttributeId id, const AttributeInput& value);

}  // namespace ko

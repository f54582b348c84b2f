// The fields of a header as the attributes of a message and of the lists under it.
#pragma once

#include <cstdint>
#include <optional>

#include "core/attribute_value.h"
#include "messages/header/tagged_field.h"

namespace ko {

class MessageHeader;

// The value of a header attribute that was built last, with all that it was built from, so that a
// caller who asks for the size of a value and then for the value has it built once. Each header
// keeps one, until the next read of the same attribute takes it.
struct KeptHeaderValue {
  struct Inputs {
    bool operator==(const Inputs&) const = default;

    AttributeId id;
    FieldId entry;
    uint64_t revision;  // of the header's fields
    uint16_t session_code_page;
    bool session_forces_code_page;
  };

  Inputs inputs;
  std::optional<AttributeValue> value;
};

// `entry` is the name whose own text, location, comment and markers are meant, if any is. An id
// that is no header's answers -1, and so does an absent field unless it reads as 0.
ApiResult<AttributeValue> GetHeaderAttribute(MessageHeader& header, AttributeId id, FieldId entry);
// How many bytes a caller gets for it; 0 when its field is absent.
ApiResult<uint32_t> GetHeaderAttrSize(MessageHeader& header, AttributeId id, FieldId entry);
// What a caller's buffer gets beside that -1: an empty text, or zeros.
std::optional<AttributeValue> HeaderValueWhenAbsent(AttributeId id);

// The type of any attribute, also of the header's whose ids carry none.
ValueType HeaderValueType(AttributeId id);

// The entry at which a message's own attribute is read: for a name's text, location, comment and
// markers, the author's, else the sender's; for the others none, found without a search.
ApiResult<FieldId> FindSenderEntry(MessageHeader& header, AttributeId id);

}  // namespace ko

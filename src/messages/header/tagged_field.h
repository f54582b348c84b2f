// One field of a message header, and the forms that its data take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages/header/field_type.h"
#include "platform/bytes.h"

namespace ko {

// Names a field of one record for as long as the field exists, wherever changes move it. A field
// that was loaded has the offset at which it lay in the stored record.
using FieldId = uint32_t;
inline constexpr FieldId kNoField = 0;

// The type byte and the length byte.
inline constexpr size_t kFieldHeadSize = 2;
inline constexpr size_t kMaxFieldDataSize = 127;

struct TaggedField {
  size_t StoredSize() const { return kFieldHeadSize + data.size(); }
  // In the header's code page. It ends with the data, even if they lack a terminator.
  std::string_view Text() const { return UpToNul(data); }
  // Little-endian, of as many of the first four bytes as there are.
  uint32_t Number() const;

  FieldId id = kNoField;
  FieldType type = {};
  std::string data;
};

inline FieldId IdOf(const TaggedField* field) { return field != nullptr ? field->id : kNoField; }

// The size that the data of a number, a flag or a block of that type always have.
std::optional<size_t> FixedDataSize(FieldType type);

// The data for a number of that type, cut to its size; none for a flag.
std::string NumberData(FieldType type, uint32_t number);
// The data for a text that is in the header's code page already. Only a subject keeps its
// terminator when it is empty.
std::string TextData(FieldType type, std::string_view text);

}  // namespace ko

// The units in which fields are named, read and written. A record is a list of entries, each a tag
// and a 32-bit value; a tag may occur any number of times.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "store/field_tag.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

// The place of an entry in its record, counted from 0. It stays the same while the entry exists.
using EntryIndex = uint32_t;

// A read takes the first entry with the tag, a write makes a new one, a walk starts at the front.
inline constexpr EntryIndex kNoEntryIndex = 0xFFFFFFFF;

// An entry as it is stored. The value of a text or a block is the offset of its data, 0 if empty.
struct FieldEntry {
  FieldTag tag{};
  EntryIndex index = kNoEntryIndex;
  uint32_t value = 0;

  friend bool operator==(const FieldEntry&, const FieldEntry&) = default;
};

// NOLINTBEGIN(google-explicit-constructor): these two types exist to be converted to.

// Which entry is meant: a tag alone means its first.
struct FieldSelector {
  constexpr FieldSelector(FieldTag field_tag, EntryIndex entry_index = kNoEntryIndex)
      : tag(field_tag), index(entry_index) {}
  constexpr FieldSelector(const FieldEntry& entry) : tag(entry.tag), index(entry.index) {}

  FieldTag tag;
  EntryIndex index;
};

// A value to be written, which owns its bytes. A number goes into an inline field and everything
// else into a block field; the other way round answers 33376.
class FieldData {
 public:
  FieldData(uint32_t number) : number_(number) {}
  FieldData(StoreFileId file) : number_(file.value()) {}
  template <typename Enum>
  requires std::is_enum_v<Enum> FieldData(Enum value) : number_(static_cast<uint32_t>(value)) {}

  // A text in the session's code page, or in UTF-16. Each is stored with a terminator after it.
  template <std::convertible_to<std::string_view> Text>
  FieldData(const Text& text) : FieldData(Terminated(std::string_view{text})) {}
  template <std::convertible_to<std::u16string_view> Text>
  FieldData(const Text& text) : FieldData(Terminated(std::u16string_view{text})) {}

  // Exactly these bytes. A text field still converts them, and no bytes make an empty field.
  FieldData(Bytes bytes) : bytes_(std::move(bytes)) {}
  FieldData(ByteView bytes) : bytes_(ToBytes(bytes)) {}
  static FieldData Empty() { return Bytes(); }

  bool is_number() const { return number_.has_value(); }
  uint32_t number() const { return number_.value_or(0); }
  ByteView bytes() const { return bytes_; }

 private:
  static Bytes Terminated(std::string_view text);
  static Bytes Terminated(std::u16string_view text);

  std::optional<uint32_t> number_;
  Bytes bytes_;
};

// NOLINTEND(google-explicit-constructor)

// Written in braces: {{FieldTag::kName, name}, {FieldTag::kParent, parent_id}}.
struct Field {
  FieldTag tag;
  FieldData data;
};
using FieldList = std::vector<Field>;

// One line of a call that works on several entries and reports on each. The call fills in the
// index and the value of the entry that it found or wrote.
struct FieldRequest {
  FieldTag tag{};
  EntryIndex index = kNoEntryIndex;
  uint32_t value = 0;
  Status status = Status::kOk;
};

// Tells an absent field from a failure: KO_ASSIGN_OR_RETURN(auto name,
// IfPresent(record.Text(tag))).
template <typename T>
Result<std::optional<T>> IfPresent(Result<T> read) {
  if (read.status() == Status::kFieldAbsent) return std::optional<T>();
  KO_RETURN_IF_ERROR(read);
  return std::optional<T>(*std::move(read));
}

}  // namespace ko

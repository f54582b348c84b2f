// The header record of one message as a plain value: its fixed part and its fields in order. It
// knows nothing of sessions, streams or code pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/api_error.h"
#include "messages/header/fixed_part.h"
#include "messages/header/tagged_field.h"

namespace ko {

// Pointers and spans last until a field is added or deleted; ids outlast that. An id that names no
// field finds nothing and changes nothing.
using FieldSpan = std::span<const TaggedField>;

class RecordBuffer {
 public:
  RecordBuffer() = default;
  explicit RecordBuffer(const HeaderFixedPart& fixed) : fixed_(fixed) {}

  // No change of a field touches the fixed part: its lengths and counts are the caller's to keep.
  HeaderFixedPart& fixed() { return fixed_; }
  const HeaderFixedPart& fixed() const { return fixed_; }
  FieldSpan fields() const { return fields_; }

  // Names the fields as they are: each change of them gives them a number that no fields have had
  // before, and a copy has its original's. The fixed part, which callers change in place, has no
  // part in it.
  uint64_t revision() const { return revision_; }

  // In bytes, with the fixed part.
  size_t Length() const { return length_; }
  bool Fits(size_t more) const { return length_ + more < kMaxHeaderSize; }
  // For kNoField, the record's length.
  size_t OffsetOf(FieldId field) const;

  const TaggedField* Field(FieldId field) const;
  // The first such field, of all or of those behind `after`.
  const TaggedField* FindField(TypeSet types, FieldId after = kNoField) const;
  FieldId FindFieldId(TypeSet types, FieldId after = kNoField) const;
  const TaggedField* FindLastField(TypeSet types) const;
  // The number in the first such field, or 0.
  uint32_t Number(FieldType type) const;

  FieldSpan FieldsAfter(FieldId field) const;
  // The place for what is to go directly behind the field.
  FieldId NextField(FieldId field) const;
  // The fields of these types that follow it directly.
  FieldSpan RunAfter(FieldId field, TypeSet types) const;
  // The locations, the comment and the markers that follow a name.
  FieldSpan Group(FieldId name) const;
  const TaggedField* FindInGroup(FieldType type, FieldId name) const;
  // The place for what is to go at the group's end.
  FieldId SkipGroup(FieldId name) const;

  // These answer -41 for data of more than 127 bytes and -2 when the record has no room, and then
  // change nothing. A `place` is the field in front of which the new one goes, or kNoField for the
  // end.
  ApiResult<FieldId> InsertFieldAt(FieldId place, FieldType type, std::string data);
  ApiResult<FieldId> AppendField(FieldType type, std::string data);
  ApiError SetData(FieldId field, std::string data);
  // Leaves this as the only field of its type.
  ApiError ReplaceFields(FieldId place, FieldType type, std::string data);

  void SetType(FieldId field, FieldType type);
  void DeleteFieldAt(FieldId field);
  void DeleteFields(TypeSet types);
  // Deletes a name with its group, and answers the place that they had.
  FieldId DeleteGroup(FieldId name);

  // Adds the fields of a stored run, which follows those that the record has. Bytes that are not
  // well-formed fields from end to end answer -12 and add nothing.
  ApiError ParseFields(ByteView bytes);
  // The record as it is stored, but for the interleave.
  Bytes Serialize() const;

 private:
  size_t IndexOf(FieldId field) const;
  void Erase(size_t index, size_t count);
  void Revise();

  HeaderFixedPart fixed_;
  std::vector<TaggedField> fields_;
  size_t length_ = kFixedPartSize;
  FieldId last_id_ = kMaxHeaderSize;  // above every stored offset
  uint64_t revision_ = 0;             // that of a record without fields
};

}  // namespace ko

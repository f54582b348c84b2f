/*
 * Keeps the fields of a header in stored order, finds and edits them by id, and converts them from
 * and to bytes. Ids stay with their fields while indexes shift, so methods take ids and look up
 * the index for each call. `length_` must equal the fixed part plus the stored size of all fields,
 * since the room checks and the written header rely on it. Whatever changes the fields therefore
 * updates it where sizes change, and then calls `Revise`. A group is a name field and the unbroken
 * run of member fields behind it.
 */
#include "messages/header/record_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

#include "messages/header/item_entry.h"

namespace ko {
namespace {

size_t StoredSizeOf(FieldSpan fields) {
  size_t size = 0;
  for (const TaggedField& field : fields) size += field.StoredSize();
  return size;
}

const TaggedField* FirstOfTypes(FieldSpan fields, TypeSet types) {
  for (const TaggedField& field : fields) {
    if (types.Contains(field.type)) return &field;
  }
  return nullptr;
}

template <typename Belongs>
FieldSpan LeadingRun(FieldSpan fields, Belongs belongs) {
  // Stops at the first field that does not belong; later ones that would are left out.
  size_t count = 0;
  while (count < fields.size() && belongs(fields[count].type)) ++count;
  return fields.first(count);
}

// Numbers of the wrong size are read as far as they go. Entries must be whole, since they say
// where other bytes lie.
bool IsWellFormedField(FieldType type, size_t size) {
  const auto code = static_cast<uint32_t>(type);
  if (code == 0 || code > kHighestFieldType || size > kMaxFieldDataSize) return false;
  // An entry of 17 or 19 bytes is refused, and with it all the bytes given to `ParseFields`.
  return !LocatesData(type) || size == kItemEntrySize;
}

}  // namespace

// One counter serves all buffers, so no two calls give the same number, even from different
// threads.
void RecordBuffer::Revise() {
  static std::atomic<uint64_t> last{0};
  revision_ = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// An unknown id gives the field count. Callers build on that: `Field` answers null,
// `InsertFieldAt` appends, and `OffsetOf` gives the whole length.
size_t RecordBuffer::IndexOf(FieldId field) const {
  return static_cast<size_t>(std::ranges::find(fields_, field, &TaggedField::id) - fields_.begin());
}

size_t RecordBuffer::OffsetOf(FieldId field) const {
  return kFixedPartSize + StoredSizeOf(fields().first(IndexOf(field)));
}

const TaggedField* RecordBuffer::Field(FieldId field) const {
  const size_t index = IndexOf(field);
  return index < fields_.size() ? &fields_[index] : nullptr;
}

const TaggedField* RecordBuffer::FindField(TypeSet types, FieldId after) const {
  // `kNoField` has to be told apart here, because `FieldsAfter` would take it for an unknown id
  // and answer an empty span.
  return FirstOfTypes(after == kNoField ? fields() : FieldsAfter(after), types);
}

FieldId RecordBuffer::FindFieldId(TypeSet types, FieldId after) const {
  return IdOf(FindField(types, after));
}

const TaggedField* RecordBuffer::FindLastField(TypeSet types) const {
  const auto last = std::find_if(fields_.rbegin(), fields_.rend(),
                                 [types](const auto& field) { return types.Contains(field.type); });
  return last != fields_.rend() ? &*last : nullptr;
}

// A missing field and a stored zero both answer 0.
uint32_t RecordBuffer::Number(FieldType type) const {
  const TaggedField* field = FindField(type);
  return field != nullptr ? field->Number() : 0;
}

FieldSpan RecordBuffer::FieldsAfter(FieldId field) const {
  // An unknown id would give one more than the field count; the limit turns that into an empty
  // span.
  return fields().subspan(std::min(IndexOf(field) + 1, fields_.size()));
}

FieldId RecordBuffer::NextField(FieldId field) const {
  const FieldSpan rest = FieldsAfter(field);
  return rest.empty() ? kNoField : rest.front().id;
}

FieldSpan RecordBuffer::RunAfter(FieldId field, TypeSet types) const {
  return LeadingRun(FieldsAfter(field), [types](FieldType type) { return types.Contains(type); });
}

FieldSpan RecordBuffer::Group(FieldId name) const {
  return LeadingRun(FieldsAfter(name), IsGroupMember);
}

const TaggedField* RecordBuffer::FindInGroup(FieldType type, FieldId name) const {
  return FirstOfTypes(Group(name), type);
}

// Answers `kNoField` when the group ends the record, which `InsertFieldAt` takes as the end.
FieldId RecordBuffer::SkipGroup(FieldId name) const {
  const FieldSpan group = Group(name);
  return NextField(group.empty() ? name : group.back().id);
}

// The new field goes in front of `place`. Both checks come before any change, so a refusal leaves
// the buffer as it was.
ApiResult<FieldId> RecordBuffer::InsertFieldAt(FieldId place, FieldType type, std::string data) {
  if (data.size() > kMaxFieldDataSize) return ApiError::kTextTooLong;
  const size_t size = kFieldHeadSize + data.size();
  if (!Fits(size)) return ApiError::kHeaderFull;
  fields_.insert(fields_.begin() + static_cast<ptrdiff_t>(IndexOf(place)),
                 {++last_id_, type, std::move(data)});
  length_ += size;
  Revise();
  return last_id_;
}

ApiResult<FieldId> RecordBuffer::AppendField(FieldType type, std::string data) {
  return InsertFieldAt(kNoField, type, std::move(data));
}

ApiError RecordBuffer::SetData(FieldId field, std::string data) {
  const size_t index = IndexOf(field);
  if (index == fields_.size()) return ApiError::kFailed;
  if (data.size() > kMaxFieldDataSize) return ApiError::kTextTooLong;
  std::string& held = fields_[index].data;
  // Only growth needs room, so shorter data fit even in a full header.
  if (data.size() > held.size() && !Fits(data.size() - held.size())) return ApiError::kHeaderFull;
  length_ = length_ - held.size() + data.size();
  held = std::move(data);
  Revise();
  return ApiError::kOk;
}

ApiError RecordBuffer::ReplaceFields(FieldId place, FieldType type, std::string data) {
  // Fields of this type are about to be deleted, and a deleted `place` would send the new field to
  // the end. If `place` is the first of two such fields, it moves on to whatever follows the
  // second.
  while (place != kNoField && Field(place) != nullptr && Field(place)->type == type) {
    place = NextField(place);
  }
  // Deleting first frees room for the new data. Working on a copy keeps the old fields if the
  // insertion still fails.
  RecordBuffer changed = *this;
  changed.DeleteFields(type);
  KO_RETURN_IF_ERROR(changed.InsertFieldAt(place, type, std::move(data)));
  *this = std::move(changed);
  return ApiError::kOk;
}

// The size stays the same and no field moves, so callers may retype while they go through
// `fields()`. An unknown id is ignored.
void RecordBuffer::SetType(FieldId field, FieldType type) {
  if (const size_t index = IndexOf(field); index < fields_.size()) {
    fields_[index].type = type;
    Revise();
  }
}

void RecordBuffer::Erase(size_t index, size_t count) {
  // Measured before the erasure, while the fields are still there.
  length_ -= StoredSizeOf(fields().subspan(index, count));
  const auto first = fields_.begin() + static_cast<ptrdiff_t>(index);
  fields_.erase(first, first + static_cast<ptrdiff_t>(count));
  Revise();
}

void RecordBuffer::DeleteFieldAt(FieldId field) {
  if (const size_t index = IndexOf(field); index < fields_.size()) Erase(index, 1);
}

void RecordBuffer::DeleteFields(TypeSet types) {
  std::erase_if(fields_, [types](const TaggedField& field) { return types.Contains(field.type); });
  // Summed anew, since the erasure does not tell how many bytes went.
  length_ = kFixedPartSize + StoredSizeOf(fields_);
  Revise();
}

FieldId RecordBuffer::DeleteGroup(FieldId name) {
  // Found before the erasure, because afterwards the name's id leads nowhere.
  const FieldId place = SkipGroup(name);
  if (const size_t index = IndexOf(name); index < fields_.size()) {
    Erase(index, 1 + Group(name).size());
  }
  return place;
}

ApiError RecordBuffer::ParseFields(ByteView bytes) {
  if (!FitsWithin(length_, bytes.size(), kMaxHeaderSize)) return ApiError::kBadHeader;
  constexpr size_t kUsualFieldCount = 16;
  // The buffer may already hold fields from an earlier call; a failure drops only those added
  // since.
  const auto kept = static_cast<ptrdiff_t>(fields_.size());
  fields_.reserve(kUsualFieldCount);
  for (ByteReader reader(bytes); !reader.AtEnd();) {
    // The id is the offset of the field's type byte, so it is taken before that byte is read.
    // `length_` stands still during the loop: at 100, with 50 bytes given and 42 left, the id is
    // 108. `StoredTypeByte` compares these ids to find a field in storage.
    const auto offset = static_cast<FieldId>(length_ + bytes.size() - reader.rest().size());
    const auto type = static_cast<FieldType>(reader.U8());
    const ByteView data = reader.Take(reader.U8());
    if (!reader.ok() || !IsWellFormedField(type, data.size())) {
      fields_.erase(fields_.begin() + kept, fields_.end());
      return ApiError::kBadHeader;
    }
    fields_.push_back({offset, type, std::string(AsText(data))});
  }
  length_ += bytes.size();
  Revise();
  return ApiError::kOk;
}

// Writes each field as `ParseFields` reads it: type, size, data. The fixed part takes the current
// length, not the one that was loaded.
Bytes RecordBuffer::Serialize() const {
  Bytes bytes = fixed_.Serialize(length_);
  ByteWriter writer(bytes);
  for (const TaggedField& field : fields_) {
    writer.U8(static_cast<uint8_t>(field.type)).U8(static_cast<uint8_t>(field.data.size()));
    writer.Append(AsBytes(field.data));
  }
  return bytes;
}

}  // namespace ko

// Opening a record and reading it. The changes are in record_fields.cc and record_life.cc.
#include "store/records/record_cursor.h"

#include <bit>

#include "platform/intl.h"
#include "store/indexes/file_indexes.h"
#include "store/io/store_file.h"
#include "store/pages/file_pages.h"
#include "store/pages/header_page.h"
#include "store/pages/logical_space.h"
#include "store/pages/record_location_cache.h"
#include "store/post_office_handle.h"
#include "store/records/attribute_definition.h"
#include "store/records/field_data.h"
#include "store/records/record_chain.h"
#include "store/records/record_piece.h"
#include "store/records/request_list.h"

namespace ko {
namespace {

// The offset of the record's first piece.
Result<uint32_t> ResolveRecord(StoreFile& file, RecordId id) {
  // These two must be found before any index can be.
  if (id == kHeaderRecord) return 0U;
  if (id == kIndexListRecord) return GetHeaderField(file, FieldTag::kIndexListOffset);

  RecordLocationCache& locations = file.post_office().record_locations();
  if (auto cached = locations.RecordCacheLookup({file.id(), id}); cached.ok()) return cached;
  const Result<uint32_t> found = FindRecordLocation(file, id);
  if (found.status() == Status::kKeyNotFound) return Status::kNoSuchRecord;
  if (found.ok()) locations.RecordCacheStore({file.id(), id}, *found);
  return found;
}

// Most records have no more fields than this.
constexpr size_t kUsualEntryCount = 16;

template <typename Wanted>
Result<std::vector<FieldEntry>> CollectEntries(const RecordCursor& record, Wanted wanted) {
  std::vector<FieldEntry> entries;
  entries.reserve(kUsualEntryCount);
  const auto collect = [&](const FieldEntry& entry) {
    if (wanted(entry)) entries.push_back(entry);
    return false;
  };
  KO_RETURN_IF_ERROR(IfPresent(FindSlot(record, kNoEntryIndex, collect)));
  return entries;
}

bool IsUsedSlot(const FieldEntry& entry) { return entry.tag != FieldTag::kEmptySlot; }

// A field that has been found, and how its data reach the session.
struct LocatedField {
  uint32_t value = 0;
  AttributeDefinition definition;
  bool is_converted = false;
};

Result<LocatedField> LocateField(const RecordCursor& record, FieldSelector field) {
  PostOfficeHandle& post_office = record.post_office();
  KO_ASSIGN_OR_RETURN(const uint32_t value, record.Number(field));
  KO_ASSIGN_OR_RETURN(const auto definition, GetAttributeDefinition(post_office, field.tag));
  return LocatedField{value, definition,
                      definition.is_code_page_text() && IsTextConverted(post_office)};
}

Result<Bytes> ReadForSession(StoreFile& file, const LocatedField& field) {
  if (!field.is_converted) return ReadFieldData(file, field.value, field.definition);
  return ReadConvertedText(file, field.value, field.definition,
                           file.post_office().text_settings().session_code_page);
}

}  // namespace

Result<RecordCursor> OpenRecord(PostOfficeHandle& post_office, RecordReference record) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office));
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindOpenStoreFile(post_office, record.file));
  return OpenRecord(*file, record.id);
}

Result<RecordCursor> OpenRecord(StoreFile& file, RecordId id) {
  if (id == 0 || file.id().is_message_text()) return Status::kNoSuchRecord;
  KO_ASSIGN_OR_RETURN(const uint32_t offset, ResolveRecord(file, id));
  return RecordCursor::OpenAt(file, id, offset);
}

Result<RecordCursor> RecordCursor::OpenAt(StoreFile& file, RecordId id, uint32_t offset) {
  KO_ASSIGN_OR_RETURN(const RecordPiece piece, ReadPiece(file, offset));
  if (piece.header.id != id) return Status::kBadRecordPiece;
  return RecordCursor(file, id, offset, piece);
}

RecordCursor::RecordCursor(StoreFile& file, RecordId id, uint32_t offset,
                           const RecordPiece& first_piece)
    : file_(&file),
      id_(id),
      offset_(offset),
      flags_(first_piece.header.flags),
      type_(first_piece.header.type),
      first_piece_(first_piece),
      first_piece_epoch_(file.pages().piece_epoch) {}

// Only the piece's place, length and link are taken from the copy, and a piece changes its link
// only as its record grows. A write into its slots brings no page in, and leaves the copy true.
Result<RecordPiece> RecordCursor::FirstPiece(RecordSpaceReader& space) const {
  if (first_piece_epoch_ != file_->pages().piece_epoch) {
    KO_ASSIGN_OR_RETURN(first_piece_, ReadPiece(space, offset_));
    first_piece_epoch_ = file_->pages().piece_epoch;
  }
  return first_piece_;
}

PostOfficeHandle& RecordCursor::post_office() const { return file_->post_office(); }

RecordReference RecordCursor::reference() const { return {file_->id(), id_}; }

Result<FieldEntry> RecordCursor::Entry(FieldSelector field) const {
  if (field.index == kNoEntryIndex) return FindField(field.tag);
  KO_ASSIGN_OR_RETURN(const FieldEntry entry, ReadFieldEntry(*this, field.index));
  if (entry.tag != field.tag) return Status::kTagMismatch;
  return entry;
}

Result<FieldEntry> RecordCursor::FindField(FieldTag tag, EntryIndex after) const {
  return FindSlot(*this, after, [tag](const FieldEntry& entry) { return entry.tag == tag; });
}

Result<FieldEntry> RecordCursor::NextField(EntryIndex after) const {
  return FindSlot(*this, after, IsUsedSlot);
}

Result<std::vector<FieldEntry>> RecordCursor::Entries(FieldTag tag) const {
  return CollectEntries(*this, [tag](const FieldEntry& entry) { return entry.tag == tag; });
}

Result<std::vector<FieldEntry>> RecordCursor::Entries() const {
  return CollectEntries(*this, IsUsedSlot);
}

Status RecordCursor::ReadField(FieldRequest& request) const {
  KO_ASSIGN_OR_RETURN(const FieldEntry entry, request.index == kNoEntryIndex
                                                  ? FindField(request.tag)
                                                  : ReadFieldEntry(*this, request.index));
  const bool is_other_tag = entry.tag != request.tag;
  request = {entry.tag, entry.index, entry.value};
  return is_other_tag ? Status::kTagMismatch : Status::kOk;
}

Status RecordCursor::ReadFields(std::span<FieldRequest> requests) const {
  return ServeEachRequest(requests,
                          [this](FieldRequest& request, size_t) { return ReadField(request); });
}

Result<uint32_t> RecordCursor::Number(FieldSelector field) const {
  KO_ASSIGN_OR_RETURN(const FieldEntry entry, Entry(field));
  return entry.value;
}

Result<uint32_t> RecordCursor::NumberOr(FieldTag tag, uint32_t if_absent) const {
  KO_ASSIGN_OR_RETURN(const std::optional<uint32_t> number, IfPresent(Number(tag)));
  return number.value_or(if_absent);
}

Status RecordCursor::FirstNumbers(std::span<const FieldTag> tags,
                                  std::span<uint32_t> values) const {
  constexpr size_t kMostTags = 64;
  if (tags.size() > kMostTags || values.size() < tags.size()) return Status::kBadArgument;
  if (tags.empty()) return Status::kOk;
  uint64_t missing = tags.size() == kMostTags ? ~uint64_t{0} : (uint64_t{1} << tags.size()) - 1;
  const auto take = [&](const FieldEntry& entry) {
    for (uint64_t rest = missing; rest != 0; rest &= rest - 1) {
      const auto i = static_cast<size_t>(std::countr_zero(rest));
      if (tags[i] != entry.tag) continue;
      values[i] = entry.value;
      missing &= ~(uint64_t{1} << i);
    }
    return missing == 0;
  };
  return FindSlot(*this, kNoEntryIndex, take).status();
}

Result<std::vector<uint32_t>> RecordCursor::Numbers(FieldTag tag) const {
  KO_ASSIGN_OR_RETURN(const std::vector<FieldEntry> entries, Entries(tag));
  std::vector<uint32_t> numbers;
  numbers.reserve(entries.size());
  for (const FieldEntry& entry : entries) numbers.push_back(entry.value);
  return numbers;
}

Result<std::string> RecordCursor::Text(FieldSelector field) const {
  KO_ASSIGN_OR_RETURN(const Bytes data, Data(field));
  std::string text(AsText(data));
  if (text.ends_with('\0')) text.pop_back();
  return text;
}

Result<std::u16string> RecordCursor::UnicodeText(FieldSelector field) const {
  KO_ASSIGN_OR_RETURN(const Bytes data, Data(field));
  std::u16string text(data.size() / sizeof(char16_t), u'\0');
  ByteReader reader(data);
  for (char16_t& unit : text) unit = reader.U16();
  if (text.ends_with(u'\0')) text.pop_back();
  return text;
}

Result<Bytes> RecordCursor::Data(FieldSelector field) const {
  KO_ASSIGN_OR_RETURN(const LocatedField located, LocateField(*this, field));
  return ReadForSession(*file_, located);
}

Result<uint32_t> RecordCursor::DataSize(FieldSelector field) const {
  KO_ASSIGN_OR_RETURN(const LocatedField located, LocateField(*this, field));
  if (!located.is_converted) return GetFieldDataSize(*file_, located.value, located.definition);
  KO_ASSIGN_OR_RETURN(const Bytes text, ReadForSession(*file_, located));
  return static_cast<uint32_t>(text.size());
}

Result<size_t> RecordCursor::ReadData(FieldSelector field, MutableByteView buffer) const {
  KO_ASSIGN_OR_RETURN(const LocatedField located, LocateField(*this, field));
  KO_ASSIGN_OR_RETURN(const Bytes data, ReadForSession(*file_, located));
  if (data.empty() && !buffer.empty()) buffer[0] = 0;
  if (located.is_converted && data.size() > buffer.size()) {
    const uint16_t code_page = post_office().text_settings().session_code_page;
    KO_ASSIGN_OR_RETURN(const size_t whole_characters,
                        post_office().intl().qvIntlSplitStr(code_page, data, buffer.size()));
    buffer = buffer.first(whole_characters);
  }
  return CopyBytes(data, buffer);
}

}  // namespace ko

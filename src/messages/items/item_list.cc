/*
 * Finds and changes the representations of one item, which are the entry fields whose index equals
 * the ordinal of the item's title. The title is kept as a field id and the ordinal worked out anew
 * when needed, so changes to other items do not mislead an ItemList. Create, CreateCopy and
 * Destroy go through ChangeItems, which afterwards gives up work files that no entry names. A copy
 * either refers to bytes in the message being enclosed or gets them in a work file of its own.
 */
#include "messages/items/item_list.h"

#include <utility>

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "messages/items/item_data.h"
#include "messages/items/item_file.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

// The counter has only 16 bits, and may come round to a file that is still in use.
uint16_t NextItemFileNumber(MessageHeader& header, HeaderFixedPart& fixed) {
  do {
    // After 65535 comes 0, and if a file of that number is held, 1 is tried next.
    ++fixed.last_item_file_number;
  } while (ItemFileSet::Of(header).Has(fixed.last_item_file_number));
  return fixed.last_item_file_number;
}

// Answers -1 unless the message is still in the folder, or on the board, where it was listed.
ApiError CheckStillListed(MessageHeader& header) {
  const HeaderContext& listed = header.context();
  // Without an owner and an entry there is no place to look the message up in.
  if (listed.owner == 0 || listed.entry == 0) return ApiError::kFailed;
  PostOfficeHandle& post_office = header.session().GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(
      const uint32_t mailbox_id,
      ReadRecordNumber(post_office, {kDirectoryFile, listed.owner}, FieldTag::kMailbox));
  KO_ASSIGN_OR_RETURN(const auto mailbox,
                      StoreFileReference::Open(post_office, StoreFileId(mailbox_id)));
  KO_ASSIGN_OR_RETURN(const auto entry, OpenRecord(post_office, {mailbox.id(), listed.entry}));
  // A record that can still be opened but is marked as deleted counts as gone.
  return entry.is_deleted() ? ApiError::kFailed : ApiError::kOk;
}

// A position in a new header is one in the text of its original. That of another session is not
// relied on, since it may be in another post office, and the session may end before the send.
bool CanShareItemData(MessageHeader& header, MessageHeader& source, const ItemEntry& entry) {
  const std::shared_ptr<MessageHeader>& original = header.OriginalHeader();
  // The null test guards the comparison with the original. CheckStillListed, which reads from the
  // post office, is left until all else has passed.
  return original != nullptr && &source.session() == &header.session() &&
         IsSameMessage(source, *original) &&
         IsOk(source.CheckDataRange(entry.position, entry.size)) &&
         source.source()->IsMessageTextStream() && IsOk(CheckStillListed(source));
}

ApiError CopyToItemFile(MessageHeader& source, const ItemEntry& entry, MessageHeader& header,
                        uint16_t file_number, Handle* context) {
  KO_ASSIGN_OR_RETURN(const auto file, ItemFile::OpenOrCreate(header, file_number));
  KO_RETURN_IF_ERROR(CopyItemData(source, entry, *file, context));
  // The destructor ignores a failing close, so it is asked for here, where an error can still fail
  // the copy.
  return file->Close();
}

}  // namespace

ItemList::ItemList(std::shared_ptr<MessageHeader> header, const RecordBuffer& record, FieldId title)
    : header_(std::move(header)), record_(&record), title_(title) {}

std::vector<Representation> ItemList::Representations() const {
  const std::optional<uint16_t> index = ItemIndexOf(*record_, title_);
  std::vector<Representation> found;
  for (const TaggedField& field : record_->fields()) {
    if (field.type != FieldType::kItemEntry) continue;
    const ItemEntry entry = ItemEntry::Parse(field);
    // When the title is gone the index is empty and equals no entry's, which leaves the result
    // empty.
    if (entry.item_index == index) found.push_back({field.id, entry});
  }
  return found;
}

std::optional<Representation> ItemList::Find(const ItemFormat& format) const {
  for (const Representation& representation : Representations()) {
    if (format.IsHeldBy(representation.entry)) return representation;
  }
  return std::nullopt;
}

ItemClass ItemList::Class() const {
  const std::vector<Representation> all = Representations();
  return all.empty() ? ItemClass::kNone : all.front().entry.item_class;
}

uint32_t ItemList::TotalSize() const {
  uint32_t total = 0;
  // Each format counts: a text of 100 bytes with a layout of 40 gives 140.
  for (const Representation& representation : Representations()) total += representation.entry.size;
  return total;
}

ApiResult<Representation> ItemList::Create(const ItemEntry& description) {
  const std::optional<uint16_t> index = ItemIndexOf(*record_, title_);
  if (!index) return ApiError::kFailed;
  Representation made;
  KO_RETURN_IF_ERROR(ChangeItems(*header_, [&](RecordBuffer& record) -> ApiError {
    // Only class, parameter and sub-kind come from the description. Its size and position are not
    // taken over, so CreateCopy sets them afterwards.
    made.entry = {.item_index = *index,
                  .item_class = description.item_class,
                  .file_number = NextItemFileNumber(*header_, record.fixed()),
                  .format_parameter = description.format_parameter,
                  .sub_kind = description.sub_kind};
    // Adding behind the last entry keeps the order of creation, on which Class relies when it
    // takes the first one.
    KO_ASSIGN_OR_RETURN(made.field,
                        record.InsertFieldAt(PlaceAfterLast(record, FieldType::kItemEntry),
                                             FieldType::kItemEntry, made.entry.Data()));
    ++record.fixed().item_entry_count;
    return ApiError::kOk;
  }));
  return made;
}

ApiError ItemList::CreateCopy(MessageHeader& source, const ItemEntry& entry, Sharing sharing,
                              Handle* context) {
  return ChangeItems(*header_, [&](RecordBuffer& /*record*/) -> ApiError {
    // The entry comes before its file, because ChangeItems gives up files that no entry names. The
    // enclosing change lets a failed copy of the bytes fail the creation too.
    KO_ASSIGN_OR_RETURN(const Representation copy, Create(entry));
    const bool shared = sharing == Sharing::kAllowed && CanShareItemData(*header_, source, entry);
    if (!shared) {
      KO_RETURN_IF_ERROR(CopyToItemFile(source, entry, *header_, copy.entry.file_number, context));
    }
    return Update(copy.field, [&](ItemEntry& copied) {
      copied.size = entry.size;
      // A shared copy points into the original's text; one in a work file begins at 0. Its file
      // number is assigned in both cases, but sharing creates no file.
      copied.position = shared ? entry.position : 0;
    });
  });
}

ApiError ItemList::Update(FieldId representation, const std::function<void(ItemEntry&)>& update) {
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header_->Record());
  const TaggedField* field = record->Field(representation);
  if (field == nullptr) return ApiError::kFailed;
  ItemEntry entry = ItemEntry::Parse(*field);
  // The callback works on a parsed copy, and the record changes only with SetData.
  update(entry);
  return record->SetData(representation, entry.Data());
}

ApiError ItemList::Destroy(FieldId representation) {
  return ChangeItems(*header_, [representation](RecordBuffer& record) {
    // Tested first, so that the count is not lowered for an entry that does not exist.
    if (record.Field(representation) == nullptr) return ApiError::kFailed;
    record.DeleteFieldAt(representation);
    --record.fixed().item_entry_count;
    return ApiError::kOk;
  });
}

std::optional<uint16_t> ItemIndexOf(const RecordBuffer& record, FieldId title) {
  uint16_t index = 0;
  for (const TaggedField& field : record.fields()) {
    // Comparing before counting gives the first title 0 and the third 2.
    if (field.id == title) return index;
    if (IsItemTitle(field.type)) ++index;
  }
  return std::nullopt;
}

FieldId PlaceAfterLast(const RecordBuffer& record, TypeSet types) {
  // The result is a field to insert in front of, hence the one after the last match.
  if (const TaggedField* last = record.FindLastField(types)) return record.NextField(last->id);
  return record.fields().empty() ? kNoField : record.fields().front().id;
}

ApiError ChangeItems(MessageHeader& header, const std::function<ApiError(RecordBuffer&)>& change) {
  if (header.IsStored()) return ApiError::kFailed;
  const ApiError error = header.Change(change);
  KO_ASSIGN_OR_RETURN(const RecordBuffer* record, header.Record());
  // This runs after a failed change as well, so files whose entries did not stay in the record go
  // too. The record is fetched again for it once the change is over.
  ItemFileSet::Of(header).RemoveUnused(*record);
  return error;
}

}  // namespace ko

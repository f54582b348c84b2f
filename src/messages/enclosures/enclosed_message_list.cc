/*
 * Keeps a message's enclosures as fields of its header, each giving the position and size of an
 * enclosed message. While the message is being written, an entry refers to the original's data
 * without copying it, and position 0 stands for the original itself. Other entries are taken over
 * from the original's own enclosures. Once the message is stored, entries can be opened but no
 * longer added or removed.
 */
#include "messages/enclosures/enclosed_message_list.h"

#include <utility>

#include "ko/item_attributes.h"
#include "messages/header/item_entry.h"
#include "messages/items/item_data.h"
#include "messages/items/item_list.h"

namespace ko {
namespace {

constexpr uint32_t kEnclosureCapacity = 32;

// Loads the original whole, so that no submission has to read it between its writes.
ApiResult<ItemEntry> EntryForOriginal(MessageHeader& original) {
  KO_ASSIGN_OR_RETURN(const RecordBuffer* record, original.Record());
  // The position stays 0, which HeaderBuffer takes as the sign for the original itself.
  return ItemEntry{.size = static_cast<uint32_t>(record->Length())};
}

// The new entry's position will be read in the original's text, so that is where it must come from.
ApiResult<ItemEntry> EntryForEnclosureOf(MessageHeader& original, List& source) {
  const auto* enclosures = dynamic_cast<const EnclosedMessageList*>(&source);
  const TaggedField* field = enclosures != nullptr ? enclosures->SeekCurrent() : nullptr;
  // An entry with position 4096 means that place in one particular message. Taken from the
  // enclosures of any other message, it would point at unrelated data.
  if (field == nullptr || !IsSameMessage(DataHolderOf(enclosures->header()), original)) {
    return ApiError::kFailed;
  }
  ItemEntry entry = ItemEntry::Parse(*field);
  entry.item_index = entry.file_number = 0;
  return entry;
}

}  // namespace

EnclosedMessageList::EnclosedMessageList(std::shared_ptr<MessageHeader> header)
    : HeaderEntryList(std::move(header), KO_OBJECT_ENCLOSURES, FieldType::kEnclosure) {}

ApiResult<std::unique_ptr<EnclosedMessageList>> EnclosedMessageList::Open(
    std::shared_ptr<MessageHeader> header) {
  std::unique_ptr<EnclosedMessageList> list(new EnclosedMessageList(std::move(header)));
  KO_RETURN_IF_ERROR(list->Init());
  return list;
}

ApiResult<std::shared_ptr<MessageHeader>> EnclosedMessageList::HeaderBuffer() {
  const TaggedField* field = SeekCurrent();
  // An enclosed message does not open enclosures of its own; the outer message lists them all side
  // by side, as EncloseOriginal arranges.
  if (field == nullptr || header().IsEnclosed()) return ApiError::kFailed;
  const ItemEntry entry = ItemEntry::Parse(*field);
  // Without an original at hand, position 0 is looked up in the data like any other.
  if (entry.position == 0 && header().OriginalHeader() != nullptr) return header().OriginalHeader();
  return DataHolderOf(header()).OpenEnclosed(entry.position, entry.size);
}

uint32_t EnclosedMessageList::Capacity() { return kEnclosureCapacity; }

ApiError EnclosedMessageList::Create(const NewItem& item) {
  if (header().IsStored() || header().OriginalHeader() == nullptr) return ApiError::kFailed;
  MessageHeader& original = *header().OriginalHeader();
  KO_ASSIGN_OR_RETURN(const ItemEntry entry, item.source != nullptr
                                                 ? EntryForEnclosureOf(original, *item.source)
                                                 : EntryForOriginal(original));
  KO_ASSIGN_OR_RETURN(RecordBuffer* const changed, header().Record());
  // Placed behind the existing items and enclosures, so that enclosures keep the order in which
  // they were created.
  const FieldId place = PlaceAfterLast(*changed, FieldType::kItemEntry | FieldType::kEnclosure);
  const ApiResult<FieldId> added =
      changed->InsertFieldAt(place, FieldType::kEnclosure, entry.Data());
  if (!added.ok()) return ApiError::kFailed;
  StandOn(*added);
  return ApiError::kOk;
}

ApiError EnclosedMessageList::Destroy() {
  return header().IsStored() ? ApiError::kFailed : HeaderEntryList::Destroy();
}

ApiResult<AttributeValue> EnclosedMessageList::GetAttribute(AttributeId id) {
  const TaggedField* field = SeekCurrent();
  // With no current entry the base class answers, for this attribute too.
  if (id != KO_ATTR_ENCLOSURE_KIND || field == nullptr) return HeaderEntryList::GetAttribute(id);
  return AttributeValue::Number16(ItemEntry::Parse(*field).sub_kind);
}

ValueType EnclosedMessageList::ValueTypeOf(AttributeId id) const {
  // Must agree with the 16-bit number that GetAttribute answers.
  return id == KO_ATTR_ENCLOSURE_KIND ? ValueType::kNumber16 : HeaderEntryList::ValueTypeOf(id);
}

ApiError EncloseOriginal(const std::shared_ptr<MessageHeader>& header) {
  KO_ASSIGN_OR_RETURN(const auto enclosures, EnclosedMessageList::Open(header));
  // Comes first, so that the original leads the list. Its success also shows that the header has
  // an original, which the next step relies on.
  KO_RETURN_IF_ERROR(enclosures->Create({}));
  KO_ASSIGN_OR_RETURN(const auto earlier, EnclosedMessageList::Open(header->OriginalHeader()));
  // Each call copies the entry on which the earlier list then stands. An original with two
  // enclosures thus gives three entries: itself at position 0, then its two with their positions
  // unchanged. The first failure to add one is meant for the caller, so Create's result is handed
  // on.
  return earlier->ForEachItem([&] { return enclosures->Create({.source = earlier.get()}); });
}

}  // namespace ko

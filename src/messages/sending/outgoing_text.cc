/*
 * Lays out a private copy of a message's record and writes the stored text from it. `LayOut`
 * settles the fields, the counts and the position of each piece, leaving a blank message id as a
 * placeholder. `SetIdentity` fills that in once the ids are known, and must come before
 * `WriteText`, which stores the header part from the same record. The pieces keep their old
 * positions for reading the data, while the record carries the new ones.
 */
#include "messages/sending/outgoing_text.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/progress.h"
#include "core/session/session.h"
#include "messages/enclosures/enclosure_data.h"
#include "messages/header/message_header.h"
#include "messages/items/item_data.h"

namespace ko {
namespace {

// In the first enclosure of a message that has items of its own beside the original's.
constexpr uint16_t kEnclosedWithNewItems = 1;

// The post office's id is in bytes 0 to 3 and the message's in bytes 4 to 7. The length is the
// same for any ids, so the real ones fit where the zeros were.
std::string MessageIdData(uint32_t post_office_unique_id, uint32_t unique_id) {
  Bytes data(2 * sizeof(uint32_t));
  StoreU32(data, 0, post_office_unique_id);
  StoreU32(data, sizeof(uint32_t), unique_id);
  return std::string(AsText(data));
}

// Gives them the types that only a reader with the same setting shows.
void HideFormat32Items(RecordBuffer& record) {
  // All ids are gathered before any type changes. `item_index` counts the titles in their first
  // order, and a search made later would miss those already hidden.
  std::vector<FieldId> titles;
  std::vector<FieldId> entries;
  for (const TaggedField& field : record.fields()) {
    if (IsItemTitle(field.type)) {
      titles.push_back(field.id);
    } else if (field.type == FieldType::kItemEntry) {
      entries.push_back(field.id);
    }
  }
  for (const FieldId id : entries) {
    const ItemEntry entry = ItemEntry::Parse(*record.Field(id));
    if (entry.item_class != ItemClass::kFormat32) continue;
    record.SetType(id, FieldType::kHiddenItemEntry);
    --record.fixed().item_entry_count;
    // Only the entry with sub kind 0 stands for the item itself. An item with entries of sub kinds
    // 0 and 1 lowers the entry count by 2, but the item count by 1, and its title is hidden once.
    if (entry.sub_kind != 0) continue;
    --record.fixed().item_count;
    if (entry.item_index < titles.size()) {
      record.SetType(titles[entry.item_index], FieldType::kHiddenItemTitle);
    }
  }
}

}  // namespace

OutgoingText::OutgoingText(std::shared_ptr<MessageHeader> header, RecordBuffer record)
    : header_(std::move(header)), record_(std::move(record)) {
  // The order of the fields becomes the order of the pieces, by which positions are given out and
  // bytes are written.
  for (const TaggedField& field : record_.fields()) {
    if (!LocatesData(field.type)) continue;
    pieces_.push_back({field.id, field.type == FieldType::kEnclosure, ItemEntry::Parse(field)});
  }
}

ApiResult<OutgoingText> OutgoingText::LayOut(std::shared_ptr<MessageHeader> header,
                                             RecordBuffer record, size_t recipient_count) {
  if (header->session().preferences().hide_format32_items) HideFormat32Items(record);
  // A header that has no room for its id is sent without.
  IgnoreFailure(record.ReplaceFields(kNoField, FieldType::kMessageId, MessageIdData(0, 0)));
  HeaderFixedPart& fixed = record.fixed();
  fixed.signature = HeaderSignature::kMessage;
  // Comes after the hiding, which lowers the entry count.
  fixed.last_item_file_number = fixed.item_entry_count;
  // The field has 16 bits: 70000 recipients are stored as 65535 and do not wrap to 4464.
  fixed.recipient_count = static_cast<uint16_t>(std::min<size_t>(recipient_count, UINT16_MAX));

  OutgoingText text(std::move(header), std::move(record));
  KO_RETURN_IF_ERROR(text.PlacePieces());
  return text;
}

ApiError OutgoingText::PlacePieces() {
  uint64_t data_size = 0;
  // Summed in 64 bits, so that a total beyond 32 bits reaches the layout unwrapped.
  for (const Piece& piece : pieces_) data_size += piece.entry.size;
  KO_RETURN_IF_ERROR(LayOutRecord(record_, data_size));
  KO_RETURN_IF_ERROR(CheckStorable(record_));

  const FieldId first_enclosure = record_.FindFieldId(FieldType::kEnclosure);
  // Position 0 marks an item that has no stored bytes yet. This must look at the pieces, as the
  // loop below gives each entry in the record a new position.
  const bool has_new_items = std::any_of(pieces_.begin(), pieces_.end(), [](const Piece& piece) {
    return !piece.is_enclosure && piece.entry.position == 0;
  });
  // Read only after the layout. With a header part of 500 bytes and pieces of 100 and 40, the
  // positions are 500 and 600.
  uint32_t position = record_.fixed().header_part_length;
  for (const Piece& piece : pieces_) {
    ItemEntry placed = piece.entry;
    placed.position = position;
    if (piece.field == first_enclosure && has_new_items) placed.sub_kind = kEnclosedWithNewItems;
    KO_RETURN_IF_ERROR(record_.SetData(piece.field, placed.Data()));
    position += placed.size;
  }
  return ApiError::kOk;
}

ApiError OutgoingText::SetIdentity(uint32_t post_office_unique_id, uint32_t unique_id) {
  const std::string id = MessageIdData(post_office_unique_id, unique_id);
  HeaderFixedPart& stored = record_.fixed();
  stored.unique_id = unique_id;
  const FieldId field = record_.FindFieldId(FieldType::kMessageId);
  // The field is absent when `LayOut` found no room for it.
  if (field != kNoField) KO_RETURN_IF_ERROR(record_.SetData(field, id));
  // A stored header already has an identity of its own. Only one still being composed takes over
  // the new id and lengths.
  if (header_->IsStored()) return ApiError::kOk;

  KO_ASSIGN_OR_RETURN(RecordBuffer* const composed, header_->Record());
  IgnoreFailure(composed->ReplaceFields(kNoField, FieldType::kMessageId, id));
  HeaderFixedPart& fixed = composed->fixed();
  fixed.unique_id = unique_id;
  fixed.total_length = stored.total_length;
  fixed.recipient_block_offset = stored.recipient_block_offset;
  fixed.header_part_length = stored.header_part_length;
  fixed.recipient_count = stored.recipient_count;
  return ApiError::kOk;
}

// The order must be that of the layout, since the record already tells where each piece begins.
ApiError OutgoingText::WriteText(StreamBase& stream, ProgressReport& progress,
                                 Handle* context) const {
  KO_RETURN_IF_ERROR(StoreHeaderPart(record_, stream));
  progress.Step(0);
  for (const Piece& piece : pieces_) {
    // `piece.entry` still has the position in the source, which is where the bytes are read from.
    // The new one is only in the record.
    KO_RETURN_IF_ERROR(piece.is_enclosure
                           ? CopyEnclosureData(*header_, piece.entry, stream, context)
                           : CopyItemData(*header_, piece.entry, stream, context));
    progress.Step(0);
  }
  KO_RETURN_IF_ERROR(StoreRecipientBlock(record_, stream));
  progress.Step(0);
  return ApiError::kOk;
}

}  // namespace ko

#include "messages/enclosures/enclosure_data.h"

#include "messages/header/blind_recipients.h"
#include "messages/header/message_header.h"
#include "messages/items/item_data.h"

namespace ko {
namespace {

ApiResult<RecordBuffer> EnclosedFormOf(MessageHeader& original) {
  KO_ASSIGN_OR_RETURN(const RecordBuffer* seen, original.Record());
  RecordBuffer record = *seen;
  BlankAllBlindRecipients(record);
  // The holder may have changed his copy since it was stored, or never have stored it.
  HeaderFixedPart& fixed = record.fixed();
  const bool has_data = fixed.recipient_block_offset > fixed.header_part_length;
  KO_RETURN_IF_ERROR(
      LayOutRecord(record, has_data ? fixed.recipient_block_offset - fixed.header_part_length : 0));
  fixed.signature = HeaderSignature::kEnclosed;
  KO_RETURN_IF_ERROR(CheckStorable(record));
  return record;
}

}  // namespace

ApiError CopyEnclosureData(MessageHeader& header, const ItemEntry& entry, StreamBase& destination,
                           Handle* context) {
  if (entry.position != 0) return CopyItemData(header, entry, destination, context);
  if (header.OriginalHeader() == nullptr) return ApiError::kFailed;
  MessageHeader& original = *header.OriginalHeader();
  KO_ASSIGN_OR_RETURN(const HeaderFixedPart* fixed, original.FixedPart());
  if (fixed->signature == HeaderSignature::kEnclosed) return ApiError::kFailed;

  KO_ASSIGN_OR_RETURN(const RecordBuffer record, EnclosedFormOf(original));
  if (record.Length() != entry.size) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(StoreHeaderPart(record, destination));
  return StoreRecipientBlock(record, destination);
}

}  // namespace ko

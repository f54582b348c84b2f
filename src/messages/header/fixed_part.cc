#include "messages/header/fixed_part.h"

namespace ko {

HeaderFixedPart HeaderFixedPart::Parse(ByteView bytes) {
  ByteReader reader(bytes);
  return {.total_length = reader.U32(),
          .recipient_block_offset = reader.U32(),
          .header_part_length = reader.U16(),
          .signature = static_cast<HeaderSignature>(reader.U16()),
          .recipient_count = reader.U16(),
          .unique_id = reader.U32(),
          .date = reader.U32(),
          .time = reader.U32(),
          .item_count = reader.U16(),
          .item_entry_count = reader.U16(),
          .last_item_file_number = reader.U16()};
}

Bytes HeaderFixedPart::Serialize(size_t room) const {
  Bytes bytes;
  bytes.reserve(room);
  ByteWriter writer(bytes);
  writer.U32(total_length).U32(recipient_block_offset).U16(header_part_length);
  writer.U16(static_cast<uint16_t>(signature)).U16(recipient_count).U32(unique_id);
  writer.U32(date).U32(time);
  writer.U16(item_count).U16(item_entry_count).U16(last_item_file_number);
  return bytes;
}

bool HeaderFixedPart::IsValid() const {
  if (header_part_length < kFixedPartSize ||
      !FitsWithin(header_part_length, RecipientBlockLength(), kMaxHeaderSize)) {
    return false;
  }
  if (signature == HeaderSignature::kEnclosed) return true;
  return signature == HeaderSignature::kMessage && header_part_length <= recipient_block_offset &&
         recipient_block_offset <= total_length;
}

}  // namespace ko

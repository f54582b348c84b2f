/*
 * Turns the data bytes of an entry field into a struct and back. `Parse` and `Data` must keep one
 * member order: five 16-bit numbers and two 32-bit ones, 10 + 8 = 18 bytes.
 */
#include "messages/header/item_entry.h"

namespace ko {

ItemEntry ItemEntry::Parse(const TaggedField& field) {
  ByteReader reader(AsBytes(field.data));
  // Braced initializers run from left to right, so each read takes the next bytes.
  return {.item_index = reader.U16(),
          .item_class = static_cast<ItemClass>(reader.U16()),
          .file_number = reader.U16(),
          .format_parameter = reader.U16(),
          .sub_kind = reader.U16(),
          .size = reader.U32(),
          .position = reader.U32()};
}

std::string ItemEntry::Data() const {
  Bytes bytes;
  bytes.reserve(kItemEntrySize);
  ByteWriter writer(bytes);
  writer.U16(item_index).U16(static_cast<uint16_t>(item_class)).U16(file_number);
  writer.U16(format_parameter).U16(sub_kind).U32(size).U32(position);
  return std::string(AsText(bytes));
}

}  // namespace ko

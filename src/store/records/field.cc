/*
 * Copies a text and adds its terminator, so even an empty text gives bytes and not an empty field.
 */
#include "store/records/field.h"

namespace ko {

Bytes FieldData::Terminated(std::string_view text) {
  Bytes bytes;
  ByteWriter(bytes).Padded(AsBytes(text), text.size() + 1);
  return bytes;
}

Bytes FieldData::Terminated(std::u16string_view text) {
  Bytes bytes;
  ByteWriter writer(bytes);
  for (const char16_t unit : text) writer.U16(unit);
  writer.U16(0);
  return bytes;
}

}  // namespace ko

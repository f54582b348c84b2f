/*
 * Turns numbers and texts into the bytes of a field and numbers back again. FixedDataSize decides
 * how many bytes of a number are kept.
 */
#include "messages/header/tagged_field.h"

#include <array>

#include "ko/session_attributes.h"
#include "messages/header/item_entry.h"

namespace ko {

uint32_t TaggedField::Number() const {
  // Starts as zeros, so short data read as a small number: the bytes 05 01 give 261, and a flag
  // without data gives 0.
  std::array<uint8_t, sizeof(uint32_t)> bytes{};
  CopyBytes(AsBytes(data), bytes);
  return LoadU32(bytes);
}

std::optional<size_t> FixedDataSize(FieldType type) {
  switch (type) {
    case FieldType::kReceiptRequested:
    case FieldType::kFlag1:
    case FieldType::kFlag2:
    case FieldType::kFlag3:
    case FieldType::kPendingMarker:
    case FieldType::kDoneMarker:
      return 0;
    case FieldType::kPriority:
      return sizeof(uint8_t);
    case FieldType::kFlagsWord:
    case FieldType::kSubjectCodePage:
    case FieldType::kItemCodePage:
    case FieldType::kCodePage:
      return sizeof(uint16_t);
    case FieldType::kItemNumber:
    case FieldType::kNumber1:
    case FieldType::kNumber2:
    case FieldType::kNumber3:
    case FieldType::kNumber4:
    case FieldType::kNumber5:
    case FieldType::kNumber6:
      return sizeof(uint32_t);
    case FieldType::kMessageId:
      return 2 * sizeof(uint32_t);
    case FieldType::kSenderProgram:
      return sizeof(KoSenderBlock);
    case FieldType::kItemEntry:
    case FieldType::kHiddenItemEntry:
    case FieldType::kEnclosure:
      return kItemEntrySize;
    default:
      // No fixed size, as for texts.
      return std::nullopt;
  }
}

std::string NumberData(FieldType type, uint32_t number) {
  std::string data(sizeof number, '\0');
  StoreU32(AsMutableBytes(data), 0, number);
  // Keeps the low bytes: 261 as a priority becomes the single byte 05. A type without a fixed size
  // keeps all four.
  data.resize(FixedDataSize(type).value_or(sizeof number));
  return data;
}

std::string TextData(FieldType type, std::string_view text) {
  // Elsewhere an empty text has no bytes at all, while "ab" takes three.
  if (text.empty() && type != FieldType::kSubject) return {};
  return std::string(text) + '\0';
}

}  // namespace ko

#include "messages/header/field_type.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "ko/attributes.h"

namespace ko {

bool IsHeaderPartType(TypeSet types) {
  static constexpr auto kHeaderPartCodes = [] {
    constexpr FieldType kTypes[] = {
        FieldType::kItemTitle,       FieldType::kReceiptRequested,
        FieldType::kPriority,        FieldType::kFlagsWord,
        FieldType::kSubjectCodePage, FieldType::kItemCodePage,
        FieldType::kItemNumber,      FieldType::kText2,
        FieldType::kItemText,        FieldType::kCodePage,
        FieldType::kFlag3,
    };
    std::array<uint32_t, std::size(kTypes)> codes{};
    std::ranges::transform(kTypes, codes.begin(), TypeSetOfCode);
    return codes;
  }();
  return std::ranges::find(kHeaderPartCodes, types.bits() & ~KO_VALUE_TYPE_MASK) !=
         kHeaderPartCodes.end();
}

}  // namespace ko

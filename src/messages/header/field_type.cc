#include "messages/header/field_type.h"

#include <algorithm>

#include "ko/attributes.h"

namespace ko {

bool IsHeaderPartType(TypeSet types) {
  constexpr FieldType kHeaderPartTypes[] = {
      FieldType::kItemTitle,       FieldType::kReceiptRequested,
      FieldType::kPriority,        FieldType::kFlagsWord,
      FieldType::kSubjectCodePage, FieldType::kItemCodePage,
      FieldType::kItemNumber,      FieldType::kText2,
      FieldType::kItemText,        FieldType::kCodePage,
      FieldType::kFlag3,
  };
  const uint32_t codes = types.bits() & ~KO_VALUE_TYPE_MASK;
  return std::ranges::any_of(kHeaderPartTypes,
                             [codes](FieldType type) { return TypeSetOfCode(type) == codes; });
}

}  // namespace ko

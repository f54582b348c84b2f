// What a field tag stands for: the kind of its data, and where a record keeps it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "store/field_tag.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;

// The store treats all inline kinds alike. A custom definition may name any other number.
enum class AttributeKind : uint16_t {
  kByte = 1,
  kShortNumber = 2,
  kBits = 3,
  kNumber = 4,
  kDate = 5,
  kTime = 6,
  kRecordId = 7,
  kCode = 8,
  kSubRecord = 9,
  kSetting = 10,
  kCriteria = 11,
  kText = 12,  // in the store's code page
  kCustomText = 13,
  kPasswordBlock = 14,  // bytes that are never converted
  kUtf16 = 16,          // only a key part has this kind
  kUnicode = 18,        // UTF-16, stored compressed
};

struct AttributeDefinition {
  static constexpr uint32_t kSubRecordFlag = 0x100;  // the value is the offset of a record piece
  static constexpr uint32_t kBlockFlag = 0x200;      // the value is the offset of a data block
  static constexpr uint32_t kLongBlockFlag = 0x400;  // whose length has 32 bits
  static constexpr uint32_t kCarriedFlag = 0x800;    // means nothing to the store

  AttributeKind kind = AttributeKind::kNumber;
  uint32_t flags = 0;

  bool is_sub_record() const { return (flags & kSubRecordFlag) != 0; }
  bool is_block() const { return !is_sub_record() && (flags & kBlockFlag) != 0; }
  bool is_inline() const { return !is_sub_record() && !is_block(); }
  bool is_code_page_text() const {
    return is_block() && (kind == AttributeKind::kText || kind == AttributeKind::kCustomText);
  }
};

// Most tags are built in. Any other is looked up in the dictionary file, and answers 33352 when it
// has no definition there.
Result<AttributeDefinition> GetAttributeDefinition(PostOfficeHandle& post_office, FieldTag tag);

Result<std::vector<AttributeKind>> GetAttributeTypes(PostOfficeHandle& post_office,
                                                     std::span<const FieldTag> tags);

}  // namespace ko

// The data of the fields that say where the bytes of an item, or of an enclosure, lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ko/item_attributes.h"
#include "messages/header/tagged_field.h"

namespace ko {

inline constexpr size_t kItemEntrySize = 18;

enum class ItemClass : uint16_t {
  kNone = 0,
  kText = KO_CLASS_TEXT,
  kPageImage = KO_CLASS_PAGE_IMAGE,
  kFile = KO_CLASS_FILE,
  kFaxImage = KO_CLASS_FAX,
  kFormat32 = KO_CLASS_FORMAT_32,
};

struct ItemEntry {
  // Data that are too short read as zeros.
  static ItemEntry Parse(const TaggedField& field);
  std::string Data() const;

  uint16_t item_index = 0;  // which item this is a representation of, counted from 0
  ItemClass item_class = ItemClass::kNone;
  uint16_t file_number = 0;
  uint16_t format_parameter = 0;
  uint16_t sub_kind = 0;
  uint32_t size = 0;
  uint32_t position = 0;  // within the stored text; 0 while the bytes are in a work file
};

}  // namespace ko

// The formats in which callers ask for an item's content, and the representations that hold them.
#pragma once

#include <cstdint>
#include <span>

#include "ko/item_attributes.h"
#include "messages/header/item_entry.h"

namespace ko {

// One of the KO_FORMAT_ numbers.
using FormatId = uint32_t;

struct ItemFormat {
  // Whether the entry, which is of this format's class, holds this format.
  bool IsHeldBy(const ItemEntry& entry) const;
  // The entry of a new, empty representation.
  ItemEntry NewEntry() const;

  FormatId id;
  ItemClass item_class;
  uint16_t sub_kind;
  uint16_t format_parameter = 0;
};

// Null for a format that no representation holds.
const ItemFormat* FindItemFormat(FormatId id);
// Whole ranges of numbers belong to a class, most of which are no format. kNone for the rest.
ItemClass ClassOfFormat(FormatId id);
// Those that an item must have beside this one, in the order in which they are added.
std::span<const ItemFormat> ImpliedFormats(FormatId id);

// The format that the entry holds, or null for an unknown one.
const ItemFormat* FormatOfEntry(const ItemEntry& entry);
bool IsRichTextFormat(FormatId id);

// How the bytes of a representation are stored.
struct BlockLayout {
  static BlockLayout Of(const ItemEntry& entry);

  bool interleaved = true;
  uint32_t first_block_size = 0;  // of a shorter block in front of the usual ones
};

}  // namespace ko

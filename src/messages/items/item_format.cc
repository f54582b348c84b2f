/*
 * Translates between the format numbers that callers use and the class and sub-kind that an item
 * entry stores, by searching one table. FormatOfEntry takes the first row that has the entry's
 * class and accepts its sub-kind, and BlockLayout::Of chooses the storage layout from the result.
 * ImpliedFormats hands out the front of the same table, so its first two rows must keep their
 * places.
 */
#include "messages/items/item_format.h"

#include <algorithm>

namespace ko {
namespace {

// That of a text which is not interleaved, and of a page descriptor.
constexpr uint16_t kSpecialSubKind = 0xFFFF;

// Id, class, sub-kind, and the format parameter of a new representation. The two that others imply
// come first.
constexpr ItemFormat kItemFormats[] = {
    {KO_FORMAT_TEXT_LAYOUT, ItemClass::kText, 1, 0x70},
    {KO_FORMAT_TEXT, ItemClass::kText, 0, 1},
    {KO_FORMAT_RICH_TEXT_1, ItemClass::kText, 3},
    {KO_FORMAT_RICH_TEXT_2, ItemClass::kText, 4},
    {KO_FORMAT_RICH_TEXT_3, ItemClass::kText, 5},
    {KO_FORMAT_RAW_TEXT, ItemClass::kText, kSpecialSubKind},
    {KO_FORMAT_PAGE_IMAGE, ItemClass::kPageImage, 0},
    {KO_FORMAT_PAGE_DESCRIPTOR, ItemClass::kPageImage, kSpecialSubKind},
    {KO_FORMAT_FILE, ItemClass::kFile, 0},
    {KO_FORMAT_FILE_PART_1, ItemClass::kFile, 1},
    {KO_FORMAT_FILE_PART_2, ItemClass::kFile, 2},
    {KO_FORMAT_FILE_PART_3, ItemClass::kFile, 3},
    {KO_FORMAT_FILE_PART_4, ItemClass::kFile, 4, 3},
    {KO_FORMAT_FILE_PART_5, ItemClass::kFile, 5},
    {KO_FORMAT_FAX, ItemClass::kFaxImage, 0},
    {KO_FORMAT_32, ItemClass::kFormat32, 0},
};

template <typename Wanted>
const ItemFormat* FirstItemFormat(Wanted wanted) {
  const auto* found = std::ranges::find_if(kItemFormats, wanted);
  return found != std::end(kItemFormats) ? found : nullptr;
}

}  // namespace

bool ItemFormat::IsHeldBy(const ItemEntry& entry) const {
  switch (id) {
    case KO_FORMAT_PAGE_IMAGE:
      // Every sub-kind but 0xFFFF is a page image: 0 and 7 both match, while 0xFFFF is the page
      // descriptor.
      return entry.sub_kind != kSpecialSubKind;
    case KO_FORMAT_FAX:
    case KO_FORMAT_32:
      return true;
    default:
      return entry.sub_kind == sub_kind;
  }
}

ItemEntry ItemFormat::NewEntry() const {
  // The item index and file number are not set here; ItemList::Create assigns them.
  return {.item_class = item_class, .format_parameter = format_parameter, .sub_kind = sub_kind};
}

const ItemFormat* FindItemFormat(FormatId id) {
  return FirstItemFormat([id](const ItemFormat& format) { return format.id == id; });
}

const ItemFormat* FormatOfEntry(const ItemEntry& entry) {
  return FirstItemFormat([&entry](const ItemFormat& format) {
    return format.item_class == entry.item_class && format.IsHeldBy(entry);
  });
}

ItemClass ClassOfFormat(FormatId id) {
  // The table goes first, so a listed format has the class of its row whatever its number.
  // Otherwise the upper 16 bits name the class: 0x00020005 gives 2, which counts only if it is not
  // above kFaxImage.
  if (const ItemFormat* format = FindItemFormat(id)) return format->item_class;
  const auto named = static_cast<ItemClass>(id >> 16);
  return named <= ItemClass::kFaxImage ? named : ItemClass::kNone;
}

bool IsRichTextFormat(FormatId id) {
  // Holds only as long as the rich text numbers follow one another without a foreign one between.
  return id >= KO_FORMAT_RICH_TEXT_1 && id <= KO_FORMAT_RICH_TEXT_3;
}

std::span<const ItemFormat> ImpliedFormats(FormatId id) {
  const std::span<const ItemFormat> formats = kItemFormats;
  // Rich text needs the layout and the plain text, plain text needs just the layout, and other
  // formats get an empty span.
  if (IsRichTextFormat(id)) return formats.first(2);
  return formats.first(id == KO_FORMAT_TEXT ? 1 : 0);
}

BlockLayout BlockLayout::Of(const ItemEntry& entry) {
  constexpr uint32_t kFaxHeaderBlockSize = 128;
  constexpr uint32_t kFilePartHeaderBlockSize = 256;
  const ItemFormat* format = FormatOfEntry(entry);
  // An entry of unknown format becomes 0 and takes the default layout: interleaved, without a
  // shorter first block.
  switch (format != nullptr ? format->id : 0) {
    case KO_FORMAT_RAW_TEXT:
    case KO_FORMAT_PAGE_IMAGE:
    case KO_FORMAT_PAGE_DESCRIPTOR:
      return {.interleaved = false};
    case KO_FORMAT_FAX:
      return {.first_block_size = kFaxHeaderBlockSize};
    case KO_FORMAT_FILE_PART_2:
      return {.first_block_size = kFilePartHeaderBlockSize};
    default:
      return {};
  }
}

}  // namespace ko

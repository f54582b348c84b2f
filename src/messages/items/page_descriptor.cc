#include "messages/items/page_descriptor.h"

#include <algorithm>

namespace ko {
namespace {

struct PaletteEntry {
  uint16_t index;
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

// The background, and then the sixteen colours of a text screen.
constexpr PaletteEntry kPagePalette[] = {
    {0xFFFF, 0x0000, 0x0000, 0xAAAA}, {0, 0x0000, 0x0000, 0xAAAA},  {1, 0x0000, 0x0000, 0x0000},
    {2, 0x0000, 0xAAAA, 0x0000},      {3, 0x0000, 0xAAAA, 0xAAAA},  {4, 0xAAAA, 0x0000, 0x0000},
    {5, 0xAAAA, 0x0000, 0xAAAA},      {6, 0xAAAA, 0x5555, 0x0000},  {7, 0xAAAA, 0xAAAA, 0xAAAA},
    {8, 0x5555, 0x5555, 0x5555},      {9, 0x5555, 0x5555, 0xFFFF},  {10, 0x5555, 0xFFFF, 0x5555},
    {11, 0x5555, 0xFFFF, 0xFFFF},     {12, 0xFFFF, 0x5555, 0x5555}, {13, 0xFFFF, 0x5555, 0xFFFF},
    {14, 0xFFFF, 0xFFFF, 0x5555},     {15, 0xFFFF, 0xFFFF, 0xFFFF},
};
constexpr uint16_t kSubKindsWithPalette[] = {4, 6, 7, 14, 16, 18};

// Two sections, each behind its number and its size: where the bitmap starts, and how it is shown.
Bytes BuildPageDescriptor(const ItemEntry& bitmap) {
  constexpr uint16_t kPlaceSection = 1;
  constexpr uint16_t kPlaceSectionSize = 8;
  constexpr uint16_t kDisplaySection = 2;
  constexpr uint16_t kDisplaySectionSize = 162;
  constexpr size_t kPaletteOffset = 40;

  Bytes bytes;
  ByteWriter writer(bytes);
  writer.U16(kPlaceSection).U16(kPlaceSectionSize).U32(kPageHeaderSize).U32(0);
  writer.U16(kDisplaySection).U16(kDisplaySectionSize);
  writer.U8(static_cast<uint8_t>(bitmap.sub_kind))
      .U8(static_cast<uint8_t>(bitmap.format_parameter));
  bytes.resize(kPaletteOffset);
  if (std::ranges::count(kSubKindsWithPalette, bitmap.sub_kind) != 0) {
    writer.U16(std::size(kPagePalette));
    for (const PaletteEntry& colour : kPagePalette) {
      writer.U16(colour.index).U16(colour.red).U16(colour.green).U16(colour.blue);
    }
  }
  bytes.resize(kPageDescriptorSize);
  return bytes;
}

}  // namespace

std::unique_ptr<ItemStream> MakePageDescriptor(const ItemEntry& bitmap) {
  return std::make_unique<BytesItemStream>(BuildPageDescriptor(bitmap));
}

}  // namespace ko

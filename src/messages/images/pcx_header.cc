#include "messages/images/pcx_header.h"

#include <cstddef>

#include "platform/bytes.h"

namespace ko {
namespace {

enum PcxHeaderOffset : size_t {
  kPcxManufacturer = 0,
  kPcxVersion = 1,
  kPcxEncoding = 2,
  kPcxBitsPerPixel = 3,
  kPcxXMin = 4,
  kPcxYMin = 6,
  kPcxXMax = 8,
  kPcxYMax = 10,
  kPcxDoubling = 64,
  kPcxPlanes = 65,
  kPcxBytesPerLine = 66,
};

constexpr uint8_t kPcxManufacturerMark = 10;
constexpr uint8_t kRunLengthEncoding = 1;
constexpr uint8_t kG3Encoding = 3;
constexpr int kWidestFaxPage = 1728;
constexpr int kMostBytesPerLine = 8192;

int WidthOf(const PcxHeader& header) {
  return LoadU16(header, kPcxXMax) - LoadU16(header, kPcxXMin) + 1;
}

int HeightOf(const PcxHeader& header) {
  return LoadU16(header, kPcxYMax) - LoadU16(header, kPcxYMin) + 1;
}

int BytesForPixels(int pixels) { return (pixels + 7) / 8; }

// A measure worked out for callers takes the field's 16 bits, as a stored one has them.
uint16_t FieldValue(int value) { return static_cast<uint16_t>(value); }

}  // namespace

std::optional<PcxLayout> LayoutOf(const PcxHeader& stored) {
  PcxLayout layout = {.header = stored,
                      .is_g3 = stored[kPcxEncoding] == kG3Encoding,
                      .doubles_lines = stored[kPcxDoubling] != 0};
  int bytes_per_line = LoadU16(stored, kPcxBytesPerLine);
  if (layout.is_g3) {
    // Rows are decoded to the width, so it must make a row of some bytes.
    if (WidthOf(stored) < 1) return std::nullopt;
    bytes_per_line = BytesForPixels(WidthOf(stored));
    StoreU16(layout.header, kPcxXMax,
             FieldValue(LoadU16(stored, kPcxXMin) + 8 * bytes_per_line - 1));
    layout.header[kPcxEncoding] = kRunLengthEncoding;
  }
  if (bytes_per_line > kMostBytesPerLine) return std::nullopt;
  // Nothing counts the rows, so a height that makes no sense is passed on as it is, and doubled.
  if (layout.doubles_lines) {
    StoreU16(layout.header, kPcxYMax,
             FieldValue(LoadU16(stored, kPcxYMin) + 2 * HeightOf(stored) - 1));
  }

  layout.bytes_per_line = static_cast<uint16_t>(bytes_per_line);
  layout.header[kPcxDoubling] = 0;
  StoreU16(layout.header, kPcxBytesPerLine, layout.bytes_per_line);
  return layout;
}

bool CheckHeader(const PcxHeader& header) {
  const int width = WidthOf(header);
  const int padding = LoadU16(header, kPcxBytesPerLine) - BytesForPixels(width);
  return header[kPcxManufacturer] == kPcxManufacturerMark && header[kPcxVersion] > 1 &&
         header[kPcxEncoding] == kRunLengthEncoding && header[kPcxBitsPerPixel] == 1 &&
         header[kPcxDoubling] == 0 && header[kPcxPlanes] == 1 && HeightOf(header) >= 1 &&
         width >= 1 && width <= kWidestFaxPage && (padding == 0 || padding == 1);
}

}  // namespace ko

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

}  // namespace

std::optional<PcxLayout> LayoutOf(const PcxHeader& stored) {
  if (WidthOf(stored) < 1 || HeightOf(stored) < 1) return std::nullopt;
  PcxLayout layout = {.header = stored,
                      .is_g3 = stored[kPcxEncoding] == kG3Encoding,
                      .doubles_lines = stored[kPcxDoubling] != 0};

  const int bytes_per_line =
      layout.is_g3 ? BytesForPixels(WidthOf(stored)) : LoadU16(stored, kPcxBytesPerLine);
  const int width = layout.is_g3 ? 8 * bytes_per_line : WidthOf(stored);
  const int height = HeightOf(stored) * (layout.doubles_lines ? 2 : 1);
  const int x_max = LoadU16(stored, kPcxXMin) + width - 1;
  const int y_max = LoadU16(stored, kPcxYMin) + height - 1;
  if (x_max > UINT16_MAX || y_max > UINT16_MAX) return std::nullopt;
  if (bytes_per_line == 0 || bytes_per_line > kMostBytesPerLine) return std::nullopt;

  layout.bytes_per_line = static_cast<uint16_t>(bytes_per_line);
  if (layout.is_g3) layout.header[kPcxEncoding] = kRunLengthEncoding;
  layout.header[kPcxDoubling] = 0;
  StoreU16(layout.header, kPcxXMax, static_cast<uint16_t>(x_max));
  StoreU16(layout.header, kPcxYMax, static_cast<uint16_t>(y_max));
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

// The 128 bytes in front of a fax image. They are those of a PCX file, with two values of our own:
// an encoding that stands for G3 fax data, and a mark that asks for each row to be shown twice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ko/item_calls.h"

namespace ko {

using PcxHeader = std::array<uint8_t, KO_PCX_HEADER_SIZE>;

struct PcxLayout {
  PcxHeader header;  // as callers get it: that of a standard file with the rows that they get
  uint16_t bytes_per_line = 0;
  bool is_g3 = false;
  bool doubles_lines = false;
};

// Nothing when the rows cannot be read with these measures: G3 data without a width, or lines of
// more than 8192 bytes.
std::optional<PcxLayout> LayoutOf(const PcxHeader& stored);

// Whether a file with this header may become a fax: one plane of one bit, and no wider than a page.
bool CheckHeader(const PcxHeader& header);

}  // namespace ko

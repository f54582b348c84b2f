// What the two image fuzzers share: reading any bytes as a fax item, in both ways that there are.
#pragma once

#include <cstdlib>
#include <memory>
#include <utility>

#include "messages/images/pcx_image.h"

namespace ko::test {

// Whether the run-length data hold a run of no length. A row of the code that holds more of them
// than its bytes can need is cut, so that one row cannot pull in all the data; doubled, such a
// row's code cannot be repeated as it is stored.
inline bool HoldsRunsOfNoLength(ByteView data) {
  constexpr uint8_t kCountMark = 0xC0;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == kCountMark) return true;
    if (data[i] > kCountMark) ++i;  // its value
  }
  return false;
}

// The input's first 16 bytes are the measures in the header, and the rest is the data. What the
// image gives as a PCX file must, stored again, have the same rows, but for a doubled image whose
// data hold runs of no length.
inline void ReadStoredImage(ByteView input, uint8_t encoding) {
  ByteReader fields(input);
  Bytes stored;
  ByteWriter(stored).U16(0).U8(encoding).Padded(fields.Take(9), 61).Padded(fields.Take(7), 64);
  const ByteView data = fields.rest();
  ByteWriter(stored).Append(data);

  PcxImage image(std::make_unique<BytesItemStream>(std::move(stored)));
  Bytes file;
  Bytes piece(2 * PcxImage::kBlockSize);
  while (const size_t count = image.ReadBlock(piece)) {
    ByteWriter(file).Append(ByteView(piece).first(count));
  }
  if (!IsOk(image.Rewind())) return;

  PcxImage again(std::make_unique<BytesItemStream>(std::move(file)));
  if (image.ReadHeader(piece) != again.ReadHeader(piece)) std::abort();
  // An image of no bytes a line is its header alone.
  if (image.layout()->bytes_per_line == 0) return;
  constexpr uint8_t kRunLengthData = 1;
  if (encoding == kRunLengthData && image.layout()->doubles_lines && HoldsRunsOfNoLength(data)) {
    return;
  }
  Bytes row(image.layout()->bytes_per_line);
  Bytes same(row.size());
  while (image.ReadRow(row) == row.size()) {
    for (int copies = image.layout()->doubles_lines ? 2 : 1; copies > 0; --copies) {
      if (again.ReadRow(same) == 0 || same != row) std::abort();
    }
  }
}

}  // namespace ko::test

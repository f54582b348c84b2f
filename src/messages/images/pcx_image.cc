/*
 * Turns the stored rows of a fax into a PCX file or into plain pixels, one row at a time.
 * `ReadBlock` gathers coded rows in `waiting_` and hands them out in blocks, while `ReadRow`
 * decodes straight into the caller's buffer. Both advance the same reader and share `ended_`. A
 * set `header_given_` implies that `layout_` is there, which is why the row code uses the layout
 * without a test.
 */
#include "messages/images/pcx_image.h"

#include <algorithm>

#include "messages/images/g3_decoder.h"
#include "messages/images/pcx_rows.h"

namespace ko {

ApiError PcxImage::Prepare() {
  if (layout_) return ApiError::kOk;
  if (const std::optional<PcxHeader> stored = reader_.ReadHeader()) layout_ = LayoutOf(*stored);
  return layout_ ? ApiError::kOk : ApiError::kFailed;
}

size_t PcxImage::ReadHeader(MutableByteView buffer) {
  if (header_given_ || buffer.size() < KO_PCX_HEADER_SIZE || !IsOk(Prepare())) return 0;
  header_given_ = true;
  return CopyBytes(layout_->header, buffer);
}

void PcxImage::EncodeNextRow() {
  Bytes code;
  if (!layout_->is_g3) {
    CopyPcxRow(reader_, layout_->bytes_per_line, code);
  } else if (Bytes row(layout_->bytes_per_line); DecodeG3Row(reader_, row)) {
    EncodePcxRow(row, code);
  }
  // A row that yields no code marks the end. Lines of 0 bytes yield none either, so they end the
  // image at once and `ReadBlock` cannot loop for ever.
  ended_ = code.empty();
  ByteWriter(waiting_).Append(code);
  if (layout_->doubles_lines) ByteWriter(waiting_).Append(code);
}

size_t PcxImage::ReadBlock(MutableByteView buffer) {
  if (!header_given_) return ReadHeader(buffer);
  while (!ended_ && waiting_.size() <= kBlockSize) EncodeNextRow();
  const size_t count = std::min(waiting_.size(), kBlockSize);
  // Rows coded so far stay in `waiting_`, so a call with a larger buffer loses nothing. With 5000
  // bytes waiting, it gives 4096 and keeps 904.
  if (buffer.size() < count) return 0;
  CopyBytes(ByteView(waiting_).first(count), buffer);
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(count));
  return count;
}

size_t PcxImage::ReadRow(MutableByteView buffer) {
  if (!header_given_ || ended_ || buffer.size() < layout_->bytes_per_line) return 0;
  const MutableByteView row = buffer.first(layout_->bytes_per_line);
  size_t count = 0;
  if (!layout_->is_g3) {
    count = DecodePcxRow(reader_, row);
  } else if (DecodeG3Row(reader_, row)) {
    count = row.size();
  }
  // A stored last row may be cut short: its part is given with a smaller count, and the next call
  // finds no data and sets the end.
  ended_ = count == 0;
  return count;
}

ApiError PcxImage::Seek(uint32_t position) {
  KO_RETURN_IF_ERROR(reader_.Seek(position));
  ended_ = false;
  return ApiError::kOk;
}

ApiError PcxImage::Rewind() {
  KO_RETURN_IF_ERROR(Prepare());
  header_given_ = false;
  waiting_.clear();
  return Seek(KO_PCX_HEADER_SIZE);
}

void PcxImage::SkipToEnd() {
  // Without a layout the header must stay due, or the row calls would use a layout that is not
  // there.
  header_given_ = layout_.has_value();
  ended_ = true;
  waiting_.clear();
  reader_.SeekToEnd();
}

}  // namespace ko

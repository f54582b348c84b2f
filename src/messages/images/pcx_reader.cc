/*
 * Serves the stored bytes one at a time from a block of 512, or in larger pieces straight from the
 * stream. Both ways meet in `ReadStored`, which seeks before each transfer and keeps the first
 * error, after which every read gives nothing.
 */
#include "messages/images/pcx_reader.h"

#include <algorithm>

namespace ko {

size_t PcxReader::ReadStored(uint32_t position, MutableByteView buffer) {
  if (IsOk(status_)) status_ = stored_->SeekTo(position);
  if (!IsOk(status_)) return 0;
  const Transfer read = stored_->Read(buffer);
  status_ = read.error;
  return IsOk(status_) ? read.count : 0;
}

std::optional<PcxHeader> PcxReader::ReadHeader() {
  PcxHeader header;
  if (ReadStored(0, header) != header.size()) return std::nullopt;
  // Moves a fresh reader from 0 to 128, but leaves one that was already sent to 1000 there.
  position_ = std::max(position_, KO_PCX_HEADER_SIZE);
  return header;
}

std::optional<uint8_t> PcxReader::NextByte() {
  // A seek does not drop the block, so going back within it costs no read. The first test keeps
  // the unsigned difference from wrapping.
  if (position_ < block_start_ || position_ - block_start_ >= block_size_) {
    block_start_ = position_;
    block_size_ = ReadStored(position_, block_);
    if (block_size_ == 0) return std::nullopt;
  }
  return block_[position_++ - block_start_];
}

size_t PcxReader::Read(MutableByteView buffer) {
  const size_t count = ReadStored(position_, buffer);
  position_ += static_cast<uint32_t>(count);
  return count;
}

ApiError PcxReader::Seek(uint32_t position) {
  if (position < KO_PCX_HEADER_SIZE || position > stored_->Size()) return ApiError::kFailed;
  position_ = position;
  return ApiError::kOk;
}

}  // namespace ko

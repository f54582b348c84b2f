// The stored bytes of a fax image, one at a time: the bottom of the chain that turns them into
// rows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "messages/images/pcx_header.h"
#include "messages/items/item_stream.h"

namespace ko {

// A failed read looks like the end of the data, so that no decoder need know of it. `status` tells
// the two apart.
class PcxReader {
 public:
  explicit PcxReader(std::unique_ptr<ItemStream> stored) : stored_(std::move(stored)) {}

  // It does not undo a seek that came before it.
  std::optional<PcxHeader> ReadHeader();
  std::optional<uint8_t> NextByte();
  // Answers how much of the buffer it has filled: all, unless the data have ended.
  size_t Read(MutableByteView buffer);

  // Positions count the header too. One within it, or beyond the end, answers -1.
  ApiError Seek(uint32_t position);
  uint32_t Tell() const { return position_; }
  void SeekToEnd() { position_ = stored_->Size(); }

  // That of the first read that failed.
  ApiError status() const { return status_; }

 private:
  size_t ReadStored(uint32_t position, MutableByteView buffer);

  std::unique_ptr<ItemStream> stored_;
  uint32_t position_ = 0;
  std::array<uint8_t, 512> block_{};
  uint32_t block_start_ = 0;
  size_t block_size_ = 0;
  ApiError status_ = ApiError::kOk;
};

}  // namespace ko

// The content of one item in one format, as a file would offer it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/streams/stream_base.h"
#include "platform/bytes.h"

namespace ko {

// As it stands, a stream can only be read from front to back.
class ItemStream {
 public:
  ItemStream(const ItemStream&) = delete;
  ItemStream& operator=(const ItemStream&) = delete;
  virtual ~ItemStream() = default;

  // A read that meets the end is short, and no failure.
  virtual Transfer Read(MutableByteView buffer) = 0;
  virtual Transfer Write(ByteView /*data*/) { return {.error = ApiError::kFailed}; }
  virtual ApiError Truncate() { return ApiError::kFailed; }

  // How many bytes lie before the position.
  virtual uint32_t Tell() const = 0;
  virtual ApiError SeekTo(uint32_t /*position*/) { return ApiError::kFailed; }
  // As stored, which for a fax is not what reading gives.
  virtual uint32_t Size() const = 0;

  // What was written counts once this has answered 0. It is the last call.
  virtual ApiError Close() { return ApiError::kOk; }

 protected:
  ItemStream() = default;
};

// Bytes that memory holds, read as an item.
class BytesItemStream final : public ItemStream {
 public:
  explicit BytesItemStream(Bytes bytes) : bytes_(std::move(bytes)) {}

  Transfer Read(MutableByteView buffer) override {
    const size_t count = CopyBytes(ByteView(bytes_).subspan(position_), buffer);
    position_ += static_cast<uint32_t>(count);
    return {count};
  }
  uint32_t Tell() const override { return position_; }
  ApiError SeekTo(uint32_t position) override {
    if (position > Size()) return ApiError::kFailed;
    position_ = position;
    return ApiError::kOk;
  }
  uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }

 private:
  Bytes bytes_;
  uint32_t position_ = 0;
};

}  // namespace ko

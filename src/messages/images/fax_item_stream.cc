/*
 * Hands out the blocks that a PcxImage makes in pieces of whatever size the reader asks for.
 * Prepare has to succeed before the first Read.
 */
#include "messages/images/fax_item_stream.h"

#include <array>
#include <utility>

#include "messages/images/pcx_image.h"

namespace ko {
namespace {

class FaxItemStream final : public ItemStream {
 public:
  explicit FaxItemStream(std::unique_ptr<ItemStream> stored)
      : stored_size_(stored->Size()), image_(std::move(stored)) {}

  ApiError Prepare() { return image_.Prepare(); }

  Transfer Read(MutableByteView buffer) override {
    size_t done = 0;
    while (done < buffer.size()) {
      // Refills the block only once it is used up, because `unread_` points into it. If 70 bytes
      // are left and 30 are wanted, the other 40 wait for the next call.
      if (unread_.empty()) unread_ = ByteView(block_).first(image_.ReadBlock(block_));
      if (unread_.empty()) break;
      const size_t count = CopyBytes(unread_, buffer.subspan(done));
      unread_ = unread_.subspan(count);
      done += count;
    }
    position_ += static_cast<uint32_t>(done);
    // A short read carries the image's status, which tells the end from a failure.
    return {done, done < buffer.size() ? image_.status() : ApiError::kOk};
  }

  uint32_t Tell() const override { return position_; }
  uint32_t Size() const override { return stored_size_; }

 private:
  // Declared ahead of `image_`, since its value must be taken before the stream is moved away.
  uint32_t stored_size_;
  PcxImage image_;
  std::array<uint8_t, PcxImage::kBlockSize> block_{};
  ByteView unread_;  // of `block_`
  uint32_t position_ = 0;
};

}  // namespace

ApiResult<std::unique_ptr<ItemStream>> OpenFaxItemStream(std::unique_ptr<ItemStream> stored) {
  auto stream = std::make_unique<FaxItemStream>(std::move(stored));
  KO_RETURN_IF_ERROR(stream->Prepare());
  return stream;
}

}  // namespace ko

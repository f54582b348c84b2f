// The bytes of one representation as they were written, without the interleave.
#pragma once

#include <cstdint>
#include <memory>

#include "ko/item_calls.h"
#include "messages/items/item_data.h"
#include "messages/items/item_list.h"
#include "messages/items/item_stream.h"

namespace ko {

enum class ItemMode : uint8_t {
  kRead = KO_ITEM_READ,
  kWrite = KO_ITEM_WRITE,
  kUpdate = KO_ITEM_READ_WRITE,
};

// It holds one window of whole blocks at a time, so its memory does not grow with the content, and
// how the bytes are stored does not depend on the portions in which they come.
class RepresentationStream : public ItemStream {
 public:
  // kWrite makes the format's representation, or empties it, and adds those that it implies. The
  // other modes need one that exists, else -1. Bytes of a stored message are never written: -1.
  static ApiResult<std::unique_ptr<RepresentationStream>> Open(ItemList item,
                                                               const ItemFormat& format,
                                                               ItemMode mode);

  Transfer Read(MutableByteView buffer) override;
  // Once bytes have been lost, this takes no more and `Close` answers -3.
  Transfer Write(ByteView data) override;
  ApiError Truncate() override;

  uint32_t Tell() const override { return position_; }
  // Past the end it fills with zeros, or answers -1 when it was opened for reading.
  ApiError SeekTo(uint32_t position) override;
  uint32_t Size() const override { return size_; }

  ApiError Close() override;

 private:
  struct Window {
    uint32_t start = 0;
    uint32_t capacity = 0;  // 0 while there is none
    Bytes bytes;            // all that the content has in that range
    bool dirty = false;
  };

  RepresentationStream(ItemList item, const Representation& representation, ItemData data,
                       ItemMode mode);

  static ApiResult<std::unique_ptr<RepresentationStream>> OpenOn(
      const ItemList& item, const Representation& representation, ItemMode mode);
  static ApiResult<std::unique_ptr<RepresentationStream>> OpenEmpty(ItemList item,
                                                                    const ItemFormat& format);

  ApiError MoveWindowToPosition();
  ApiError Flush();
  ApiError StoreSize();

  ItemList item_;
  FieldId representation_;
  BlockLayout layout_;
  ItemData data_;
  bool writable_;
  uint32_t size_;
  uint32_t position_ = 0;  // never beyond the size
  Window window_;
  bool lost_bytes_ = false;
};

}  // namespace ko

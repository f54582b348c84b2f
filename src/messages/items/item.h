// The handle through which the content of an item is read and written.
#pragma once

#include <cstdint>
#include <memory>

#include "core/handle.h"
#include "messages/items/item_list.h"
#include "messages/items/representation_stream.h"

namespace ko {

// It keeps the message's header, so the list that it was opened through may move on or go.
class Item : public Handle {
 public:
  // Answers -1 for a format of no class or of another than the item's, for one that the item lacks
  // and under a stored enclosure; -17 for one that cannot be written.
  static ApiResult<std::unique_ptr<Item>> Open(const ItemList& item, FormatId format,
                                               ItemMode mode);

  Transfer Read(MutableByteView buffer) { return stream_->Read(buffer); }
  Transfer Write(ByteView data) { return stream_->Write(data); }
  // Answers the new position.
  ApiResult<uint32_t> Seek(int64_t offset, SeekOrigin origin);
  uint32_t Tell() const { return stream_->Tell(); }
  // What was written counts once this has answered 0. It is the last call.
  ApiError Close() { return stream_->Close(); }
  // In place of that, or after its failure: deletes the format from the item.
  ApiError Discard();

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

 private:
  Item(ItemList item, const ItemFormat& format, std::unique_ptr<ItemStream> stream);

  ItemList item_;
  const ItemFormat& format_;
  std::unique_ptr<ItemStream> stream_;
};

// A mode as a caller gives it; -1 for any other number.
ApiResult<ItemMode> ItemModeOf(uint32_t mode);

// Opens the format for writing, writes all of `content` and closes it.
ApiError WriteItemContent(const ItemList& item, FormatId format, ByteView content);

}  // namespace ko

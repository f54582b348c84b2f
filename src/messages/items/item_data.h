// The bytes that an item entry or an enclosure entry stands for, exactly as they are stored.
#pragma once

#include <cstdint>
#include <memory>

#include "core/streams/stream_base.h"
#include "messages/header/item_entry.h"

namespace ko {

class Handle;
class MessageHeader;

// They lie in a work file or, when the entry has a position, in the text of a stored message.
class ItemData {
 public:
  // Answers -12 for a position outside that text's data, and -1 under a stored enclosure, whose
  // positions are those of a text that is gone.
  static ApiResult<ItemData> Open(MessageHeader& header, const ItemEntry& entry);

  // Offsets count from the entry's first byte. Less than the whole is a failure.
  ApiError ReadAt(uint32_t offset, MutableByteView buffer);
  // These two are for work files.
  ApiError WriteAt(uint32_t offset, ByteView data);
  ApiError Clear() { return stream_->SetSize(0); }

  ApiError Close() { return stream_->Close(); }

 private:
  ItemData(std::unique_ptr<StreamBase> stream, uint32_t selector, uint32_t base);

  ApiError SeekTo(uint32_t offset);

  std::unique_ptr<StreamBase> stream_;
  uint32_t selector_;
  uint32_t base_;
};

// The header of the message in whose text the positions of this header's entries lie.
MessageHeader& DataHolderOf(MessageHeader& header);
// Whether the two stand for one message of one session, though it may have been loaded twice.
bool IsSameMessage(MessageHeader& a, MessageHeader& b);

// Writes all of the entry's bytes at the destination's position, or fails. It is a task of its own,
// KO_TASK_COPY_ITEM, on the handle `context`.
ApiError CopyItemData(MessageHeader& header, const ItemEntry& entry, StreamBase& destination,
                      Handle* context = nullptr);

}  // namespace ko

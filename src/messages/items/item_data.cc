/*
 * Finds the bytes behind an entry and reads, writes or copies them. `ItemData::Open` reduces a
 * work file and a stored message's text to the same three things, a stream, a selector and a base,
 * so later calls need not know which it is. `CopyItemData` reads through this in large portions,
 * and the two functions about headers settle whose text a position belongs to and whether two
 * headers mean one message.
 */
#include "messages/items/item_data.h"

#include <algorithm>
#include <utility>

#include "core/progress.h"
#include "messages/header/message_header.h"
#include "messages/items/item_file.h"

namespace ko {
namespace {

// A copy tells its progress in steps of one block, which callers count. The bytes move sixteen
// blocks at a time: a block at a time made a large copy between work files take twice as long, and
// a send a seventh longer.
constexpr uint32_t kItemCopyBlock = 16 * 1024;
constexpr uint32_t kBlocksPerPortion = 16;
// 256 KiB. As a whole number of blocks, it keeps the count of steps the same as if single blocks
// were moved.
constexpr uint32_t kItemCopyPortion = kBlocksPerPortion * kItemCopyBlock;

// `source` is asked only once the header is known to be stored and not enclosed, so the order of
// the tests matters.
bool IsInMessageText(MessageHeader& header) {
  return header.IsStored() && !header.IsEnclosed() && header.source()->IsMessageTextStream();
}

}  // namespace

ItemData::ItemData(std::unique_ptr<StreamBase> stream, uint32_t selector, uint32_t base)
    : stream_(std::move(stream)), selector_(selector), base_(base) {}

ApiResult<ItemData> ItemData::Open(MessageHeader& header, const ItemEntry& entry) {
  // Position 0 means a work file only while the header is not stored. In a stored one it is a
  // position like any other.
  if (entry.position == 0 && !header.IsStored()) {
    KO_ASSIGN_OR_RETURN(auto file, ItemFile::OpenOrCreate(header, entry.file_number));
    return ItemData(std::move(file), 0, 0);
  }
  // A header that is not stored can still have entries with positions, and these count in the text
  // of the message it came from.
  MessageHeader& holder = DataHolderOf(header);
  if (holder.IsEnclosed()) return ApiError::kFailed;
  // The range is checked once, here; `SeekTo` adds offsets to the base without a test of its own.
  KO_RETURN_IF_ERROR(holder.CheckDataRange(entry.position, entry.size));
  KO_ASSIGN_OR_RETURN(auto text, holder.source()->OpenDataStream());
  return ItemData(std::move(text), holder.source()->selector(), entry.position);
}

// Other streams may share the position, so every transfer begins here.
ApiError ItemData::SeekTo(uint32_t offset) {
  // The base is widened before the sum, as two 32-bit values can pass 32 bits: 4,000,000,000 and
  // 500,000,000 would wrap.
  return stream_->Seek(selector_, int64_t{base_} + offset, SeekOrigin::kStart).status();
}

ApiError ItemData::ReadAt(uint32_t offset, MutableByteView buffer) {
  KO_RETURN_IF_ERROR(SeekTo(offset));
  const Transfer read = stream_->Read(buffer);
  KO_RETURN_IF_ERROR(read);
  return read.count == buffer.size() ? ApiError::kOk : ApiError::kFailed;
}

ApiError ItemData::WriteAt(uint32_t offset, ByteView data) {
  KO_RETURN_IF_ERROR(SeekTo(offset));
  return stream_->Write(data).error;
}

MessageHeader& DataHolderOf(MessageHeader& header) {
  return header.IsStored() || header.OriginalHeader() == nullptr ? header
                                                                 : *header.OriginalHeader();
}

// Two different headers match only when both lie in message text and agree in session, message id
// and expected unique id. A header with work files matches nothing but itself.
bool IsSameMessage(MessageHeader& a, MessageHeader& b) {
  if (&a == &b) return true;
  return &a.session() == &b.session() && IsInMessageText(a) && IsInMessageText(b) &&
         a.source()->MessageId() == b.source()->MessageId() &&
         a.source()->ExpectedUniqueId() == b.source()->ExpectedUniqueId();
}

ApiError CopyItemData(MessageHeader& header, const ItemEntry& entry, StreamBase& destination,
                      Handle* context) {
  // Made before the size is tested, so an empty entry is still a task, though one without steps.
  ProgressReport report(header.session(), KO_TASK_COPY_ITEM, context);
  if (entry.size == 0) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(ItemData data, ItemData::Open(header, entry));
  Bytes portion;
  // The step forward uses the size that the body has just set. An entry of 300,000 bytes moves as
  // 262,144 and 37,856, with 16 and 3 steps.
  for (uint32_t copied = 0; copied < entry.size; copied += static_cast<uint32_t>(portion.size())) {
    portion.resize(std::min(entry.size - copied, kItemCopyPortion));
    for (size_t block = 0; block < portion.size(); block += kItemCopyBlock) report.Step(0);
    KO_RETURN_IF_ERROR(data.ReadAt(copied, portion));
    const Transfer written = destination.Write(portion);
    KO_RETURN_IF_ERROR(written);
    if (written.count != portion.size()) return ApiError::kFailed;
  }
  return ApiError::kOk;
}

}  // namespace ko

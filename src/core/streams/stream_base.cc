#include "core/streams/stream_base.h"

#include <algorithm>

#include "postoffice/bodies/message_text.h"

namespace ko {
namespace {

Transfer WholeOrFailed(size_t count, size_t wanted) {
  return {count, count == wanted ? ApiError::kOk : ApiError::kFailed};
}

}  // namespace

Transfer StreamBase::Read(MutableByteView buffer, uint32_t selector) {
  const ApiError selected = Select(selector);
  return IsOk(selected) ? ReadHere(buffer) : Transfer{.error = selected};
}

Transfer StreamBase::Write(ByteView data, uint32_t selector) {
  const ApiError selected = Select(selector);
  return IsOk(selected) ? WriteHere(data) : Transfer{.error = selected};
}

ApiError StreamBase::Select(uint32_t selector) {
  return selector == 0 ? ApiError::kOk : Seek(selector, 0, SeekOrigin::kCurrent).status();
}

Transfer StreamBase::WriteTransformed(ByteView data, uint32_t selector) {
  if (data.empty()) return {};
  Bytes shuffled = ToBytes(data);
  TransformBlocksOut(shuffled);
  return WholeOrFailed(Write(shuffled, selector).count, data.size());
}

Transfer StreamBase::ReadTransformed(MutableByteView buffer) {
  const size_t count = Read(buffer).count;
  TransformBlocksIn(buffer.first(count));
  return WholeOrFailed(count, buffer.size());
}

ApiError StreamBase::PutByte(ByteBlock& block, uint8_t byte) {
  block.bytes[block.fill++] = byte;
  if (block.fill < block.bytes.size()) return ApiError::kOk;
  block.fill = 0;
  return WriteTransformed(block.bytes).error;
}

ApiResult<uint8_t> StreamBase::GetByte(ByteBlock& block, size_t limit) {
  if (block.taken == block.fill) {
    const MutableByteView room = block.bytes;
    block.fill = ReadTransformed(room.first(std::min(room.size(), limit))).count;
    block.taken = 0;
    if (block.fill == 0) return ApiError::kFailed;
  }
  return block.bytes[block.taken++];
}

}  // namespace ko

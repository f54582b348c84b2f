#include "messages/items/representation_stream.h"

#include <algorithm>
#include <utility>

#include "postoffice/bodies/message_text.h"

namespace ko {
namespace {

constexpr uint32_t kItemWindowSize = 128 * kInterleaveBlockSize;

ApiResult<Representation> FindOrCreateRepresentation(ItemList& item, const ItemFormat& format) {
  if (const std::optional<Representation> found = item.Find(format)) return *found;
  return item.Create(format.NewEntry());
}

}  // namespace

RepresentationStream::RepresentationStream(ItemList item, const Representation& representation,
                                           ItemData data, ItemMode mode)
    : item_(std::move(item)),
      representation_(representation.field),
      layout_(BlockLayout::Of(representation.entry)),
      data_(std::move(data)),
      writable_(mode != ItemMode::kRead),
      size_(representation.entry.size) {}

ApiResult<std::unique_ptr<RepresentationStream>> RepresentationStream::Open(
    ItemList item, const ItemFormat& format, ItemMode mode) {
  if (mode == ItemMode::kWrite) return OpenEmpty(std::move(item), format);
  const std::optional<Representation> representation = item.Find(format);
  if (!representation) return ApiError::kFailed;
  return OpenOn(item, *representation, mode);
}

ApiResult<std::unique_ptr<RepresentationStream>> RepresentationStream::OpenOn(
    const ItemList& item, const Representation& representation, ItemMode mode) {
  if (mode != ItemMode::kRead && representation.entry.position != 0) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(ItemData data, ItemData::Open(item.header(), representation.entry));
  return std::unique_ptr<RepresentationStream>(
      new RepresentationStream(item, representation, std::move(data), mode));
}

ApiResult<std::unique_ptr<RepresentationStream>> RepresentationStream::OpenEmpty(
    ItemList item, const ItemFormat& format) {
  std::unique_ptr<RepresentationStream> stream;
  KO_RETURN_IF_ERROR(ChangeItems(item.header(), [&](RecordBuffer& /*record*/) -> ApiError {
    for (const ItemFormat& implied : ImpliedFormats(format.id)) {
      KO_RETURN_IF_ERROR(FindOrCreateRepresentation(item, implied));
    }
    KO_ASSIGN_OR_RETURN(const Representation written, FindOrCreateRepresentation(item, format));
    KO_ASSIGN_OR_RETURN(stream, OpenOn(item, written, ItemMode::kWrite));
    KO_RETURN_IF_ERROR(item.Update(written.field, [&format](ItemEntry& entry) {
      entry.format_parameter = format.format_parameter;
    }));
    return stream->Truncate();
  }));
  return stream;
}

Transfer RepresentationStream::Read(MutableByteView buffer) {
  Transfer done;
  while (done.count < buffer.size() && position_ < size_) {
    done.error = MoveWindowToPosition();
    if (!IsOk(done.error)) break;
    const size_t count = CopyBytes(ByteView(window_.bytes).subspan(position_ - window_.start),
                                   buffer.subspan(done.count));
    position_ += static_cast<uint32_t>(count);
    done.count += count;
  }
  return done;
}

Transfer RepresentationStream::Write(ByteView data) {
  if (!writable_) return {.error = ApiError::kFailed};
  const size_t count = std::min<size_t>(data.size(), UINT32_MAX - position_);
  for (ByteView rest = data.first(count); !rest.empty();) {
    if (const ApiError error = MoveWindowToPosition(); !IsOk(error)) {
      lost_bytes_ = true;
      return {.error = error};
    }
    const size_t offset = position_ - window_.start;
    const size_t portion = std::min(rest.size(), window_.capacity - offset);
    window_.bytes.resize(std::max(window_.bytes.size(), offset + portion));
    CopyBytes(rest.first(portion), MutableByteView(window_.bytes).subspan(offset));
    window_.dirty = true;
    position_ += static_cast<uint32_t>(portion);
    size_ = std::max(size_, position_);
    rest = rest.subspan(portion);
  }
  return {count, count == data.size() ? ApiError::kOk : ApiError::kShortWrite};
}

ApiError RepresentationStream::Truncate() {
  if (!writable_) return ApiError::kFailed;
  if (size_ == 0) return ApiError::kOk;
  KO_RETURN_IF_ERROR(data_.Clear());
  window_ = {};
  position_ = size_ = 0;
  return StoreSize();
}

ApiError RepresentationStream::SeekTo(uint32_t position) {
  if (position <= size_) {
    position_ = position;
    return ApiError::kOk;
  }
  if (!writable_) return ApiError::kFailed;
  const Bytes zeros(std::min(position - size_, kItemWindowSize));
  for (position_ = size_; position_ < position;) {
    KO_RETURN_IF_ERROR(
        Write(ByteView(zeros).first(std::min<size_t>(zeros.size(), position - position_))));
  }
  return ApiError::kOk;
}

ApiError RepresentationStream::Close() {
  const ApiError flushed = Flush();
  const ApiError closed = data_.Close();
  if (!writable_ || IsOk(FirstFailure(flushed, closed))) return ApiError::kOk;
  return ApiError::kShortWrite;
}

// A shorter first block is a window of its own, so the blocks of each count from its start.
ApiError RepresentationStream::MoveWindowToPosition() {
  if (position_ >= window_.start && position_ - window_.start < window_.capacity) {
    return ApiError::kOk;
  }
  KO_RETURN_IF_ERROR(Flush());
  const uint32_t first = layout_.first_block_size;
  const uint32_t capacity = position_ < first ? first : kItemWindowSize;
  window_.start = position_ < first ? 0 : position_ - (position_ - first) % kItemWindowSize;
  window_.bytes.resize(std::min(size_ - window_.start, capacity));
  if (!window_.bytes.empty()) KO_RETURN_IF_ERROR(data_.ReadAt(window_.start, window_.bytes));
  if (layout_.interleaved) TransformBlocksIn(window_.bytes);
  window_.capacity = capacity;
  return ApiError::kOk;
}

// Gives the window up. The entry follows, so that it always describes what the work file holds.
ApiError RepresentationStream::Flush() {
  window_.capacity = 0;
  if (std::exchange(window_.dirty, false)) {
    if (layout_.interleaved) TransformBlocksOut(window_.bytes);
    lost_bytes_ = !IsOk(data_.WriteAt(window_.start, window_.bytes)) || !IsOk(StoreSize());
  }
  return lost_bytes_ ? ApiError::kShortWrite : ApiError::kOk;
}

ApiError RepresentationStream::StoreSize() {
  return item_.Update(representation_, [this](ItemEntry& entry) { entry.size = size_; });
}

}  // namespace ko

#include "core/streams/blob_stream.h"

#include <utility>

#include "core/session/session.h"

namespace ko {

ApiResult<uint32_t> BlobStream::Seek(uint32_t selector, int64_t offset, SeekOrigin origin) {
  if (selector != 0 && selector != message_) {
    if (message_ != 0) position_ = 0;
    message_ = selector;
  }
  if (origin != SeekOrigin::kStart && origin != SeekOrigin::kCurrent) {
    position_ = 0;
    return ApiError::kFailed;
  }
  const int64_t target = origin == SeekOrigin::kStart ? offset : position_ + offset;
  if (!std::in_range<uint32_t>(target)) return ApiError::kFailed;
  position_ = static_cast<uint32_t>(target);
  return position_;
}

Transfer BlobStream::ReadHere(MutableByteView buffer) {
  return Advance(ReadMessageText(session().GetPostOffice(), message_, cursor_, position_, buffer));
}

Transfer BlobStream::WriteHere(ByteView data) {
  return Advance(WriteMessageText(session().GetPostOffice(), message_, cursor_, position_, data));
}

Transfer BlobStream::Advance(const Result<size_t>& moved) {
  const size_t count = moved.value_or(0);
  position_ += static_cast<uint32_t>(count);
  return {count, MapStatusToApiError(moved.status())};
}

ApiError BlobStream::BeginAccess() {
  KO_ASSIGN_OR_RETURN(TextAccess access,
                      BeginMessageTextAccess(session().GetPostOffice(), cursor_));
  accesses_.push_back(std::move(access));
  return ApiError::kOk;
}

ApiError BlobStream::EndAccess() {
  if (accesses_.empty()) return ApiError::kFailed;
  const Status ended = EndMessageTextAccess(accesses_.back());
  accesses_.pop_back();
  return MapStatusToApiError(ended);
}

}  // namespace ko

// What files and message texts have in common as sources and sinks of bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/api_error.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "store/pages/interleave.h"

namespace ko {

class Session;

enum class StreamKind : uint8_t { kFile = 0, kItemFile = 1, kMessageText = 2, kArchiveFile = 3 };

// The outcome of a read or a write. The count is true after a failure too.
struct [[nodiscard]] Transfer {
  size_t count = 0;
  ApiError error = ApiError::kOk;
};

// Lets KO_RETURN_IF_ERROR take a Transfer.
constexpr ApiError StatusOf(const Transfer& transfer) { return transfer.error; }

// The bytes between the stream and a run of PutByte calls, or one of GetByte calls.
struct ByteBlock {
  std::array<uint8_t, kInterleaveBlockSize> bytes{};
  size_t fill = 0;
  size_t taken = 0;
};

// A `selector` names one message within the stream: its number in the message text file, or its
// position in a file, from which a seek from the start then counts. 0 names none. An operation that
// a kind of stream does not have answers -1.
class StreamBase {
 public:
  StreamBase(const StreamBase&) = delete;
  StreamBase& operator=(const StreamBase&) = delete;
  virtual ~StreamBase() = default;

  Session& session() const { return session_; }
  virtual StreamKind Kind() const = 0;

  virtual ApiError Open(OpenMode mode) = 0;
  virtual ApiError Create(OpenMode /*mode*/) { return ApiError::kFailed; }
  virtual ApiError Close() = 0;

  // A read that meets the end is short, or empty, and no failure.
  Transfer Read(MutableByteView buffer, uint32_t selector = 0);
  Transfer Write(ByteView data, uint32_t selector = 0);
  virtual ApiError Flush() = 0;

  // Answers the new position.
  virtual ApiResult<uint32_t> Seek(uint32_t selector, int64_t offset, SeekOrigin origin) = 0;

  // These interleave the bytes in blocks that count from the start of each call's data, so bytes
  // must be read in the portions in which they were written. Less than the whole answers -1.
  Transfer WriteTransformed(ByteView data, uint32_t selector = 0);
  Transfer ReadTransformed(MutableByteView buffer);

  // Writes the block, transformed, whenever it is full. The last part is the caller's to write.
  ApiError PutByte(ByteBlock& block, uint8_t byte);
  // `limit` is the number of bytes still to be got. At the end of the data it answers -1.
  ApiResult<uint8_t> GetByte(ByteBlock& block, size_t limit);

  // Of files only.
  virtual ApiResult<uint32_t> Size() { return ApiError::kFailed; }
  virtual ApiError SetSize(uint32_t size) = 0;
  virtual ApiResult<uint32_t> DiskFree() { return ApiError::kFailed; }
  virtual ApiError Remove() { return ApiError::kFailed; }

  // Of message texts only: see BlobStream.
  virtual ApiError BeginAccess() { return ApiError::kFailed; }
  virtual ApiError EndAccess() { return ApiError::kFailed; }
  virtual void Attach(uint32_t /*text_length*/) {}

 protected:
  explicit StreamBase(Session& session) : session_(session) {}

 private:
  // Both transfer at the position, and advance it.
  virtual Transfer ReadHere(MutableByteView buffer) = 0;
  virtual Transfer WriteHere(ByteView data) = 0;

  ApiError Select(uint32_t selector);

  Session& session_;
};

}  // namespace ko

// A stream over the stored text of one message at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/streams/stream_base.h"
#include "postoffice/bodies/message_text.h"

namespace ko {

// It needs no opening. It is on the message that the last selector named, and starts at position 0
// whenever that is another one.
//
// To write, give it the cursor of the new message, or Attach the length of a stored text, and put
// the writes between BeginAccess and EndAccess. A write that meets that length is cut short.
class BlobStream : public StreamBase {
 public:
  explicit BlobStream(Session& session) : StreamBase(session) {}

  MessageTextCursor& TextCursor() { return cursor_; }

  StreamKind Kind() const override { return StreamKind::kMessageText; }
  ApiError Open(OpenMode /*mode*/) override { return ApiError::kOk; }
  ApiError Close() override { return ApiError::kOk; }
  // Nothing waits in the stream.
  ApiError Flush() override { return ApiError::kOk; }
  ApiError SetSize(uint32_t /*size*/) override { return ApiError::kNotPermitted; }

  // A text has no known end: a seek from there fails, and goes back to the start.
  ApiResult<uint32_t> Seek(uint32_t selector, int64_t offset, SeekOrigin origin) override;

  // Accesses nest. What was written is on disk once the outermost has ended with 0. Destroying the
  // stream ends those that are left.
  ApiError BeginAccess() override;
  ApiError EndAccess() override;
  void Attach(uint32_t text_length) override { cursor_.text_length = text_length; }

 private:
  Transfer ReadHere(MutableByteView buffer) override;
  Transfer WriteHere(ByteView data) override;
  Transfer Advance(const Result<size_t>& moved);

  MessageTextCursor cursor_;
  MessageNumber message_ = 0;
  uint32_t position_ = 0;
  std::vector<TextAccess> accesses_;
};

}  // namespace ko

// Where a stored message lies: in the post office's message text file, or in an archive file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/api_error.h"
#include "messages/header/stored_header.h"
#include "postoffice/bodies/message_text.h"
#include "store/record_ids.h"

namespace ko {

class FileStream;
class Session;
class StreamBase;

// What the message's record in the message index says of it.
struct MessageFacts {
  RecordId record = 0;
  uint32_t text_kind = 0;
  uint32_t unique_id = 0;
  uint32_t origin_post_office = 0;  // its unique id
};

// A byte of a stored text, by its place within an interleaved run that ends the text.
struct RunByte {
  uint32_t run_start;
  uint32_t run_size;
  size_t offset;
};

class MessageSource {
 public:
  // An expected unique id of 0 is not compared.
  MessageSource(Session& session, MessageNumber number, uint32_t expected_unique_id);
  // The message at that offset of an archive, which is open whenever it is read.
  MessageSource(std::shared_ptr<FileStream> archive, uint32_t offset);

  Session& session() const { return *session_; }
  bool IsMessageTextStream() const { return archive_ == nullptr; }
  // Both are 0 in an archive.
  MessageNumber MessageId() const { return IsMessageTextStream() ? selector_ : 0; }
  uint32_t ExpectedUniqueId() const { return expected_unique_id_; }
  bool IsExpected(uint32_t unique_id) const {
    return expected_unique_id_ == 0 || unique_id == expected_unique_id_;
  }
  // What names the message to `StreamBase::Seek`.
  uint32_t selector() const { return selector_; }

  // Looks the record up once. An archived message has none.
  ApiResult<MessageFacts> FindMessage();
  // Makes sure that the number is still this message's (else -12), and goes over to the record
  // that holds its text in the form that we read, when that is another (else -56).
  ApiError FollowMovedMessage();

  // For one reading of the header at that offset of the text. A text that ends too soon answers
  // -12.
  RunReader Reader(uint32_t start = 0) const;
  // A new stream, open for reading. It may share its position with others: seek before each use.
  ApiResult<std::unique_ptr<StreamBase>> OpenDataStream() const;

  // Changes one byte in the message text file, or answers -1 when it is not the one expected.
  ApiError ExchangeByte(const RunByte& byte, uint8_t expected, uint8_t value) const;

 private:
  Session* session_;
  std::shared_ptr<FileStream> archive_;
  uint32_t selector_;
  uint32_t expected_unique_id_ = 0;
  std::optional<MessageFacts> facts_;
};

}  // namespace ko

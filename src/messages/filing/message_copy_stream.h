// Copies the text of a stored message into a new one, which may lie in another post office.
#pragma once

#include <cstdint>

#include "core/api_error.h"
#include "messages/header/message_source.h"
#include "messages/header/record_buffer.h"
#include "store/record_ids.h"

namespace ko {

class MessageHeader;
class ProgressReport;

// Writes the bytes from `start` to `end` of a stored message as they are stored, with a step of the
// report for each block. A read that fails or falls short answers -1.
ApiError CopyStoredBytes(const MessageSource& source, uint32_t start, uint32_t end,
                         StreamBase& destination, ProgressReport* report = nullptr);

// A folder in the mailbox of a user or a board.
struct CopyTarget {
  RecordId owner = 0;
  RecordId folder = kInboxFolder;
};

// The copy has a unique id of its own, and names no blind recipient whom the source's reader may
// not see. In all else it is the same text.
class MessageCopyStream {
 public:
  static ApiResult<MessageCopyStream> Open(MessageHeader& source);

  // Answers 0 only when the copy is whole, and filed with these KO_MESSAGE_ flags. After a failure
  // nothing of it is left, unless its entry may be on disk.
  ApiError FileCopy(Session& session, const CopyTarget& target, uint16_t flags);

 private:
  MessageCopyStream(RecordBuffer record, MessageSource source);

  ApiError WriteText(StreamBase& destination) const;

  RecordBuffer record_;
  MessageSource source_;
};

}  // namespace ko

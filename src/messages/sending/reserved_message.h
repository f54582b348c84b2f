// A new message record with its range of the message text file, on its way to being a stored
// message: reserve, write the text, file the entries, complete. No lock is held between the steps.
#pragma once

#include <cstdint>
#include <functional>

#include "core/api_error.h"
#include "postoffice/bodies/message_records.h"

namespace ko {

class Session;
class StreamBase;

class ReservedMessage {
 public:
  // `fields` are the holders, and the two unique ids of a copy that keeps its identity.
  static ApiResult<ReservedMessage> Reserve(Session& session, uint32_t text_length,
                                            const FieldList& fields);

  MessageNumber number() const { return cursor_.number; }
  uint32_t unique_id() const { return cursor_.unique_id; }
  // Of the whole range.
  uint32_t size() const { return cursor_.range_length; }

  // Gives `write` a stream of its own, at the start of the text. After success the text is on disk;
  // if `write` stopped anywhere but at its end, the answer is -1.
  ApiError WriteText(const std::function<ApiError(StreamBase&)>& write);

  // Takes back the hold of one who has certainly got no entry. The last frees the range.
  void GiveUp(HolderId holder);

  // Marks the record as whole, and dates it. One that all its holders have deleted since is no
  // failure.
  ApiError Complete();

 private:
  ReservedMessage(Session& session, const MessageTextCursor& cursor)
      : session_(&session), cursor_(cursor) {}

  Session* session_;
  MessageTextCursor cursor_;
};

}  // namespace ko

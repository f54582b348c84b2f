// Entering a stored message into a folder of somebody's mailbox.
#pragma once

#include <cstdint>

#include "core/api_error.h"
#include "platform/bytes.h"
#include "store/record_ids.h"

namespace ko {

class Session;

// What an entry says of its message.
struct MessageEntryFields {
  uint32_t message_number = 0;
  uint32_t size = 0;
  uint16_t flags = 0;  // KO_MESSAGE_ bits
  uint32_t post_office_unique_id = 0;
  uint32_t unique_id = 0;
  uint32_t conversation_format = 0;  // Stored only beside an id.
  Bytes conversation_id = {};
  RecordId origin_folder = 0;
  uint32_t extra_flags = 0;  // KO_EXTRA_ bits
};

struct [[nodiscard]] Filing {
  // Not 0 when the entry is on disk, which it can be beside an error: that of the containers.
  RecordId entry = 0;
  ApiError error = ApiError::kOk;
  // Also true after a commit that failed. While it is, the owner must remain a holder of the
  // message.
  bool may_be_on_disk = false;
};

// Makes the entry and counts it in the folder's totals, both or neither. `owner` is the directory
// entry whose mailbox it is, and already holds the message. An owner or a folder that has been
// deleted answers -1, and so does an owner who has given up his mailbox since it was named.
Filing AddMessageEntry(Session& session, RecordId owner, RecordId folder,
                       const MessageEntryFields& fields);

// The same into the inbox of the own post office, unread and without an origin.
Filing AddMessageToBoard(Session& session, MessageEntryFields fields);

// Notes the board in the message's record. The first such note also files the message for the own
// post office, unless that holds it already.
ApiError PostMessageToBoard(Session& session, RecordId board, uint32_t message_number);

}  // namespace ko

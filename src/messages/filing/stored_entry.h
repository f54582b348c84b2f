// A message's entry in a folder, as it lies in the mailbox.
#pragma once

#include <cstdint>
#include <vector>

#include "core/api_error.h"
#include "core/lists/message_entry.h"
#include "store/records/record_cursor.h"

namespace ko {

// An entry that may be deleted. Answers -1 for a record of any other type, since a list takes any
// id on trust.
ApiResult<RecordCursor> OpenMessageEntry(PostOfficeHandle& post_office, RecordReference entry);

struct StoredEntry {
  static ApiResult<StoredEntry> Read(const RecordCursor& record);

  bool Has(uint16_t flag) const { return (message.flags & flag) != 0; }

  RecordId folder = 0;
  uint32_t sequence = 0;
  MessageEntryFields message;  // Without the conversation, the origin and the extra flags.
};

// The entries of a mailbox that name this stored message, and so share one hold on it.
ApiResult<std::vector<RecordCursor>> FindEntriesOfMessage(PostOfficeHandle& post_office,
                                                          StoreFileId mailbox,
                                                          const MessageEntryFields& message);

// Sets or clears kMessageStatus bits and commits the entry, unless they are so already.
ApiError ChangeEntryStatus(RecordCursor& entry, uint32_t bits, FlagChange change);

}  // namespace ko

// Deleting a message from its folder. The entry goes first, and the mailbox's hold on the stored
// text only once that is on disk: a failure in between strands space, and never an entry.
#pragma once

#include <cstdint>
#include <optional>

#include "core/api_error.h"
#include "messages/filing/stored_entry.h"

namespace ko {

class Message;

// What becomes of a receipt that the message still asks for.
enum class PendingReceipt : uint8_t { kSend, kDrop };

// Deletes the current message, with a receipt if the session sends those of its own accord, and
// goes to the first.
ApiError DestroyMessage(Message& message);

// The same, whatever the session's setting. An entry that has been deleted already answers 0, and
// so does any failure after the entry is gone.
ApiError DeleteCurrent(Message& message, PendingReceipt receipt);

// `DeleteCurrent` in its two halves, for a caller who holds the mailbox's lock himself.
class EntryDeletion {
 public:
  // Under the lock. After a failure, abandon it.
  static ApiResult<EntryDeletion> Begin(PostOfficeHandle& post_office, RecordReference entry);
  // After the commit, with the list that stands on the entry.
  void Finish(Message& message, PendingReceipt receipt) const;

 private:
  ApiError Remove(RecordCursor& record);
  ApiError UpdateContainers(Message& message) const;

  std::optional<StoredEntry> entry_;  // none when another session was first
  bool was_last_ = false;             // of the mailbox's entries for its message
  bool folder_is_mirrored_ = false;
  uint32_t deletion_number_ = 0;  // of the deletion entry, if one was written
};

}  // namespace ko

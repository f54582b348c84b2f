// Automatic directory updates. A session notes the entries that it changes, and sends a message
// about them when the caller asks, when the user logs out, or when its queue is full.
#pragma once

#include <cstdint>

#include "directory/entries/directory_change.h"

namespace ko {

class ChangeQueue;

enum class EntryChange : uint8_t {
  kChanged,  // also created
  kUnicodeChanged,
  kLosesName,  // it is about to be renamed or deleted
};

ChangeQueue& ChangeQueueOf(Session& session);

// Whether the session's own switch and the post office's setting both ask for updates.
ApiResult<bool> AreUpdatesOn(Session& session);
// Whether other post offices hear of this entry, which may have been deleted.
ApiResult<bool> IsEntryReplicated(Session& session, RecordId entry);

// Call it before the entry is changed. One that loses its name is queued at once, and any other
// when the change has been committed. Private entries, and those that are not replicated, are not.
ApiError QueueDirectoryChange(DirectoryChange& change, RecordId entry, EntryChange what);

// The last step of an operation that queues: after all its other work, a full queue is sent.
void SendUpdatesIfDue(DirectoryChange& change);

// The queue is empty afterwards, whatever the answer.
ApiError SendDirectoryUpdates(Session& session);

}  // namespace ko

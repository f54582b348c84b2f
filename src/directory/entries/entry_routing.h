// Where an entry of the directory lives and whom it stands for. The links, the active-user count
// and the mailboxes follow each change. A chain that would loop, or does, answers -60.
#pragma once

#include <cstdint>

#include "directory/entries/directory_change.h"

namespace ko {

// What becomes of a mailbox for which its owner has no more use.
enum class OldMailbox : uint8_t { kKeep, kRemove, kRemoveIfEmpty };

// Its aliases move with it. The location 0 is the own post office, and a post office that a shared
// one reaches directly is stored without a location.
ApiError MoveEntryToPostOffice(DirectoryChange& change, RecordId entry, RecordId location,
                               OldMailbox old_mailbox);

// With a user as `address`, the entry becomes that user's alias, which a post office cannot (-64).
// With any other entry, or 0 for the own post office, an alias ends and goes to live there.
ApiError ChangeEntryAddress(DirectoryChange& change, RecordId entry, RecordId address,
                            OldMailbox old_mailbox);

// Answers -1 unless the entry is a user.
ApiError SetEntryUncounted(DirectoryChange& change, RecordId entry, bool uncounted);

}  // namespace ko

// What follows from the kind, the place and the flags of an entry of the directory: whether it
// counts as an active user, and whether a mailbox belongs to it. Every operation changes the fields
// first and then lets these catch up, so the rules are in this one place.
#pragma once

#include <string_view>

#include "directory/entries/directory_change.h"
#include "directory/entries/entry_routing.h"

namespace ko {

// Whether the post office is the mobile one of a single user.
ApiResult<bool> HasMobileOwner(const DirectoryChange& change);

ApiError SettleNewEntry(DirectoryChange& change, DirectoryRecord& entry, std::string_view password);
// `before` is a copy that was taken before the change.
ApiError SettleChangedEntry(DirectoryChange& change, const DirectoryRecord& before,
                            DirectoryRecord& entry, OldMailbox old_mailbox);
ApiError SettleDeletedEntry(DirectoryChange& change, const DirectoryRecord& entry);

// Leaves alone a mailbox that belongs to the entry as it is now.
ApiError GiveUpMailbox(DirectoryChange& change, DirectoryRecord& entry, OldMailbox old_mailbox);

}  // namespace ko

// Giving a user or a post office of the directory the route that a written address stands for.
// Rights are the caller's business.
#pragma once

#include <string_view>

#include "directory/entries/entry_routing.h"

namespace ko {

// Only users and other post offices have an address that can change.
bool IsReaddressable(const Session& session, const DirectoryRecord& entry);

// Moves the entry to the post office that the address begins with, or makes it an alias of the user
// that it begins with; the rest becomes its address text. An address that names nobody brings the
// entry to the own post office, and is kept whole.
ApiError ReaddressEntry(DirectoryChange& change, RecordId entry, std::string_view address,
                        OldMailbox old_mailbox);

// For an entry that has just got its name. After the commit, the entries that have only had that
// name at the start of their address text are routed through it, each in a change of its own.
void AdoptPendingAddresses(DirectoryChange& change, RecordId named);

}  // namespace ko

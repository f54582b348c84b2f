// Deleting entries, with all that hangs on them.
#pragma once

#include <cstdint>

#include "directory/entries/directory_change.h"

namespace ko {

// What becomes of the entries that live at a deleted one.
enum class LocatedEntries : uint8_t {
  kDelete,
  kKeep,  // They move to the own post office, with the old one's name before their address text.
};

// Deletes an entry of the directory with its aliases and links and, after the commit, its private
// copies, its board containers and its mailbox. Answers -13 when that would take the own post
// office's entry or the administrator user's along.
ApiError DeleteDirectoryEntry(DirectoryChange& change, RecordId entry, LocatedEntries located);

// Deletes an entry of a private directory and its links in that file. Those that were routed
// through it stay, without that route.
ApiError DeleteLinkedRecords(DirectoryChange& change, RecordId entry);

}  // namespace ko

// Making entries. Rights are the caller's business, here and in all the operations on entries.
#pragma once

#include <string_view>

#include "directory/entries/directory_change.h"

namespace ko {

// An empty text stands for none.
struct NewEntry {
  EntryKind kind = EntryKind::kUser;
  std::string_view name = {};  // As it is to be stored: "Doe\0Jane", and without a "#".
  bool uncounted = false;
  std::string_view address_text = {};
  std::string_view comments = {};
  RecordId location = 0;
  RecordId address_link = 0;
  std::string_view password = {};  // For the mailbox, if the entry gets one.
  FieldList more_fields = {};
};

// Both answer the new entry's id, -41 or -65 for too long a name or comment, and -37 for a name
// that is taken.

// An entry of the directory with its links, its place in the active-user count and, if one belongs
// to it, its mailbox. Without a location an alias lives with its original, a post office is reached
// directly, and any other entry lives at the own post office.
ApiResult<RecordId> AddDirectoryEntry(DirectoryChange& change, NewEntry entry);

// An entry of a private directory, with the links from its location and its address link.
ApiResult<RecordId> AddDirectoryRecord(DirectoryChange& change, const NewEntry& entry);

}  // namespace ko

// What an administrator does to a directory through its list. Each operation tests its right (-13)
// and is one change of the directory; all but the creations are about the current entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "directory/entries/entry_deletion.h"
#include "directory/entries/entry_routing.h"
#include "directory/entries/property_flags.h"

namespace ko {

class DirectoryList;
class List;

// An empty text stands for none.
struct LetteredEntry {
  std::string_view name = {};
  uint16_t letter = 0;  // one of "RrLlAaPp"
  std::string_view comments = {};
  // For r, l and p the post office at which it lives, for A and a the user whom it stands for. What
  // follows that name becomes its address text.
  std::string_view location = {};
  std::string_view password = {};
};

// Makes a user, an alias or a post office in the public directory, and goes there. Answers -1 for
// another letter, and for a location that is needed and names no entry.
ApiError CreateByLetter(DirectoryList& directory, const LetteredEntry& entry);
// Makes a mailing list in the file of that list, which then goes there.
ApiError CreateMailingList(List& list, std::string_view name);
// Makes what a KO_CREATE_ code asks for; -55 for any other.
ApiError CreateByCode(DirectoryList& directory, uint32_t code, std::string_view name);

// For any list that stands on a public entry.
ApiError DestroyPublicEntry(Session& session, const DirectoryRecord& entry, LocatedEntries located);

// The rest is for the public directory only (-1).

ApiError DestroyCascade(DirectoryList& directory, LocatedEntries located);

// Moves a user or a post office to the post office that the address begins with, or makes it an
// alias of the user that it begins with. An address that names nobody is kept as its address text.
ApiError ChangeAddress(DirectoryList& directory, std::string_view address, OldMailbox old_mailbox);

// The own post office's entry has no property flags (-1).
ApiResult<EntryPropFlags> GetPropFlags(DirectoryList& directory);
// Without flags, the entry inherits them again. Answers those now in force.
ApiResult<uint32_t> SetPropFlags(DirectoryList& directory, std::optional<uint32_t> flags);

}  // namespace ko

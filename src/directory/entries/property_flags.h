// The property flags of an entry of the directory, which say how it takes part in the automatic
// directory updates. An entry without flags of its own inherits them from the own post office.
#pragma once

#include <cstdint>
#include <optional>

#include "directory/entries/directory_change.h"

namespace ko {

struct EntryPropFlags {
  uint32_t flags = 0;
  bool inherited = false;
};

// Reads a deleted entry too.
ApiResult<EntryPropFlags> GetEntryPropFlags(const Session& session, RecordId entry);

// Gives the entry flags of its own or, without any, lets it inherit again, and answers those now in
// force. The entry joins or leaves the board of the directory updates as they require.
ApiResult<uint32_t> SetEntryPropFlags(DirectoryChange& change, RecordId entry,
                                      std::optional<uint32_t> flags);

// Answers -1 when the post office has no such board.
ApiError SetDirectoryUpdatesMembership(DirectoryChange& change, RecordId entry, bool member);

}  // namespace ko

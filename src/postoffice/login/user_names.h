// From a name as a person types it to an entry of the directory. A user's name is stored in two
// parts, the last name first and a NUL between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/record_reference.h"
#include "store/status.h"

namespace ko {

class IndexHandle;
class PostOffice;

// Takes the name up to its first NUL, drops needless blanks, and splits it at the first comma:
// " Doe ,  Jane  Ann" becomes "Doe\0Jane Ann". As a key it is one terminator longer.
std::string NormalizeUserName(std::string_view name);

// Finds a user or a post office, by "Jane Doe" as well as by "Doe, Jane" or by the stored form, in
// any case; otherwise 33481. It reads the directory as of its last refresh.
Result<RecordId> FindDirectoryName(PostOffice& post_office, std::string_view name);
// The same search through the caller's cursors on the name index and, if it has one, the hash
// index.
Result<RecordReference> FindDirectoryName(IndexHandle& by_name, IndexHandle* by_hash,
                                          std::string_view name);

// Looks for the other ways to store a name in that part of the key: one in two parts as a whole,
// and a whole one split at each blank from the right.
Result<RecordReference> FindSwappedName(IndexHandle& index, uint16_t part, std::string_view name);

}  // namespace ko

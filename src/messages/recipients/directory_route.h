// What addressing a message needs to know of the directory's entries and the links between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/attribute_value.h"
#include "store/record_ids.h"

namespace ko {

class List;
class Session;

struct DirectoryEntryFacts {
  bool Is(uint32_t status_bits) const { return (status & status_bits) != 0; }

  RecordId id = 0;
  std::string name;     // "First Last"
  uint32_t status = 0;  // KO_ENTRY_ bits
};

// These leave the directory where it stood.

ApiResult<DirectoryEntryFacts> ReadDirectoryEntry(List& directory, RecordId entry);
// The entry `start`, and then each that the attribute `link` of the one before names, until that
// is 0. An entry that is met twice answers -60.
ApiResult<std::vector<DirectoryEntryFacts>> FollowLinks(List& directory, RecordId start,
                                                        AttributeId link);
// The same from an entry that the caller has just read.
ApiResult<std::vector<DirectoryEntryFacts>> FollowLinks(List& directory, DirectoryEntryFacts start,
                                                        AttributeId link);
// The entry of that name, or 0.
ApiResult<RecordId> LookUpName(List& directory, std::string_view name);

// The post office that the session's mail comes from: in a mobile one, its user's home.
RecordId HomePostOffice(const Session& session);
ApiResult<std::string> HomePostOfficeName(Session& session);

}  // namespace ko

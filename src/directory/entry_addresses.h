// The way to an entry, public or private: the entries through which it is reached, and the texts
// that say so. A chain of aliases that loops answers -60.
#pragma once

#include <string>

#include "core/api_error.h"
#include "core/session/entry_names.h"
#include "directory/entries/directory_record.h"

namespace ko {

// As the directory shows it, with the "#" of a public board or list.
ApiResult<std::string> ShownEntryName(const Session& session, const DirectoryRecord& entry,
                                      NameOrder order = NameOrder::kLastFirst);

// The next entry on the way: an alias's user, else a location other than the own post office, else
// 0.
RecordId EntryPostOffice(const Session& session, const DirectoryRecord& entry);
// The location, or its original if it is a private copy; 0 for the own post office or for none.
ApiResult<RecordId> OwningPostOffice(const Session& session, const DirectoryRecord& entry);
// The user at the end of the chain of aliases; 0 when that is a post office or there is no chain.
ApiResult<RecordId> AliasTarget(const Session& session, const DirectoryRecord& entry);

// The texts of KO_ATTR_LOCATION_NAME, KO_ATTR_ADDRESS, KO_ATTR_FULL_ADDRESS, KO_ATTR_ROUTING_TEXT
// and KO_ATTR_DISPLAY_TEXT.
ApiResult<std::string> LocationName(const Session& session, const DirectoryRecord& entry);
ApiResult<std::string> ShortAddress(const Session& session, const DirectoryRecord& entry);
ApiResult<std::string> FullAddress(const Session& session, const DirectoryRecord& entry);
ApiResult<std::string> RoutingText(const Session& session, const DirectoryRecord& entry);
ApiResult<std::string> FormatQualifiedName(const Session& session, const DirectoryRecord& entry);

}  // namespace ko

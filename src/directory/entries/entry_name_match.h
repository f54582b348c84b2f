// From a name as a caller types it to an item of a list that is sorted by the names of entries.
#pragma once

#include <string>
#include <string_view>

#include "core/lists/record_list.h"

namespace ko {

// The stored form of " Doe ,  Jane", without its final terminator. The start of a name, as
// KO_MATCH_PREFIX and KO_MATCH_NEAREST take it, keeps the blanks that are not beside the comma.
std::string NormalizeEntryName(std::string_view name, MatchFlags flags);

// A match of KO_ATTR_NAME that normalises the name unless KO_MATCH_AS_GIVEN is set, and with
// KO_MATCH_EXACT also tries it the other way round if the list does. A miss does not move the list.
ApiResult<ItemId> MatchEntryName(RecordList& list, std::string_view name, MatchFlags flags);

}  // namespace ko

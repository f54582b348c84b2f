// Which names and texts an entry may have. Sizes include the terminators.
#pragma once

#include <string_view>

#include "directory/entries/directory_change.h"

namespace ko {

// Answers -41 for more than 127 bytes, or 126 where lists show a "#" before the name.
ApiError CheckNameSize(EntryKind kind, std::string_view name);
// Answers -41 for a UTF-16 name of more than 127 characters, and -65 for any other such text.
ApiError CheckTextSize(FieldTag field, std::string_view text);

// These answer -37 when an entry of the change's file, other than `except`, has the name.

// Among the entries of one kind.
ApiError CheckNameIsFreeInKind(const DirectoryChange& change, EntryKind kind, std::string_view name,
                               RecordId except = 0);
// Users and post offices share their names here, because a login or an address may mean either.
ApiError CheckNameIsFree(const DirectoryChange& change, EntryKind kind, std::string_view name,
                         RecordId except = 0);

}  // namespace ko

// Changing the name and the texts of an entry, wherever a copy of them is kept. A name is in its
// stored form without the final terminator, and a text is what `ReadTextField` gives.
#pragma once

#include <cstdint>
#include <string_view>

#include "directory/entries/directory_change.h"

namespace ko {

// Renames an entry of either kind of directory in its links too and, after the commit, in its
// private copies. Answers -41 for too long a name and -37 for one that is taken.
ApiError RenameEntry(DirectoryChange& change, RecordId entry, std::string_view name);

// Renames the own post office and gives it a new unique id, which the other store files get after
// the commit. The session keeps the old name until it reloads its names.
ApiError PropagatePostOfficeName(DirectoryChange& change, std::string_view name);

// Sets a text field of an entry and, after the commit, of its private copies. The empty text
// removes the field, and too long a text answers -41 for a UTF-16 name and -65 otherwise.
ApiError SetEntryText(DirectoryChange& change, RecordId entry, FieldTag field,
                      std::string_view text);

// The same for one entry of a private directory. `source` is the public entry from which the change
// comes, or 0 when the owner makes it, who may not change a copy (-13).
ApiError RenameMirrorEntry(DirectoryChange& change, RecordId entry, RecordId source,
                           std::string_view name);
ApiError SetMirrorEntryText(DirectoryChange& change, RecordId entry, RecordId source,
                            FieldTag field, std::string_view text);

// Has no limit and does not reach the private copies. The empty text removes it.
ApiError SetAddressText(DirectoryChange& change, RecordId entry, std::string_view text);

}  // namespace ko

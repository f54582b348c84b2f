// Copies of public entries in the users' private directories. Each is announced by a link from its
// owner in the directory, along which changes of the original reach it.
#pragma once

#include <functional>

#include "directory/entries/directory_change.h"

namespace ko {

// Copies a public entry into an open mailbox and answers the copy's id; -14 when the entry is
// deleted, -37 when the mailbox has a copy or a namesake. It locks the directory and then the
// mailbox, so the caller holds neither.
ApiResult<RecordId> CopyDirectoryEntry(Session& session, StoreFileId mailbox, RecordId public_entry,
                                       RecordId owner);

// The logged-in user's copy of the entry, which is made if he has none.
ApiResult<RecordId> EnsurePrivateCopy(Session& session, RecordId public_entry);

// Deletes an entry of the logged-in user's private directory and then, if it was a copy, the link
// that announced it.
ApiError DeletePrivateEntry(Session& session, RecordReference entry);

// After the commit, calls `steps` for each copy of the entry, within a change of its mailbox. A
// private entry has no copies.
using PrivateCopySteps = std::function<ApiError(DirectoryChange& mailbox, RecordId copy)>;
ApiError ChangePrivateCopies(DirectoryChange& change, RecordId entry,
                             const PrivateCopySteps& steps);

}  // namespace ko

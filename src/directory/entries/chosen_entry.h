// The entry that a caller chooses by handing in a list that stands on it.
#pragma once

#include "core/api_error.h"
#include "directory/entries/directory_record.h"

namespace ko {

class List;
class Session;

// The current entry of a public or a private directory, or the current member of a member list.
// Answers -1 for any other source, for none, for one of another post office than the session's, and
// unless the source stands on a live item of its own.
ApiResult<DirectoryRecord> ChosenEntry(const Session& session, List* source);

// The same, but a private entry is replaced by its original, and answers -1 when it has none.
ApiResult<DirectoryRecord> ChosenPublicEntry(const Session& session, List* source);

// As the first, but only the public directory is a source.
ApiResult<DirectoryRecord> ChosenInPublicDirectory(const Session& session, List* source);

}  // namespace ko

// The text by which other post offices learn of changed entries: a block of labelled lines for
// each. docs/formats.md describes it.
#pragma once

#include <string>

#include "core/api_error.h"
#include "directory/updates/change_queue.h"

namespace ko {

class Session;
struct DirectoryRecord;

// The block for the entry as it is now, which may be deleted. It is empty for a deletion that
// cannot be told this way: that of a board, or of an entry whose former name is not known.
ApiResult<std::string> FormatEntryUpdate(const Session& session, const DirectoryRecord& entry,
                                         const DirectoryChangeRecord& change);

// The block that announces the end of a board, which still exists.
ApiResult<std::string> FormatBoardDeletion(const Session& session, const DirectoryRecord& board);

}  // namespace ko

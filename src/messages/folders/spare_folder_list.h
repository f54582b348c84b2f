// Applications open and close the list of the user's own folders all the time, so the session keeps
// one between uses.
#pragma once

#include <memory>

#include "core/api_error.h"

namespace ko {

class Handle;
class List;
class Session;

// A `FolderChildList` under `kUserFoldersRoot`: the spare one, or else a new one.
ApiResult<std::unique_ptr<List>> AcquireFolderList(Session& session);

// Takes any handle that is being closed. If it can serve as the spare, and its session has none, it
// becomes that. Otherwise it is destroyed.
void ReleaseFolderList(std::unique_ptr<Handle> handle);

}  // namespace ko

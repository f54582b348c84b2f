// Copying a folder with everything in and beneath it.
#pragma once

#include <cstdint>

#include "core/api_error.h"

namespace ko {

class FolderList;

// Puts the source's current folder among the children that `destination` lists, and makes the
// result current there. Mode 0 copies the folders and their messages, KO_POSITION_MOVE moves the
// folder itself, and any other mode copies the folders and moves the messages into the copies.
//
// Answers -1 for a folder of another mailbox, and -45 for a destination within the folder. A copy
// that fails keeps what it has made.
ApiError CopyTree(FolderList& destination, FolderList& source, uint32_t mode);

}  // namespace ko

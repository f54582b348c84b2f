// What a change of the directory means for the boards' containers in the message index. Each of
// these waits for the commit.
#pragma once

#include <vector>

#include "directory/entries/directory_change.h"

namespace ko {

// The viewer has read all that is on the board so far.
void StartContainerAsRead(DirectoryChange& change, RecordId board, RecordId viewer);

void DeleteContainer(DirectoryChange& change, RecordId board, RecordId viewer);
// Those of their own folders, and those in which they are the viewer.
void DeleteContainersOfEntries(DirectoryChange& change, const std::vector<RecordId>& entries);

}  // namespace ko

// The moments in the life of a store file at which pages, records and indexes have something to
// do. Locking and opening call these, and need not know who takes part.
#pragma once

#include "store/status.h"

namespace ko {

class StoreFile;

// An unlocked file is about to be read afresh. Its header must be loaded again.
void OnRefresh(StoreFile& file);

// The outermost lock was taken on the current generation, and its header is freshly loaded. A
// failure gives the lock up again.
Status OnOutermostLock(StoreFile& file);

// The bracket is over, committed or not.
void OnBracketEnd(StoreFile& file);

// Forgets the file's uncommitted changes and all that was derived from them. It reads nothing and
// cannot fail; the header must be loaded again before the file is used.
void ThrowAwayChanges(StoreFile& file);

// The file has moved to another generation, where every record may lie somewhere else.
void OnGenerationChange(StoreFile& file);

// The file is about to go, with its last reference or because its open failed half-way.
void OnLastClose(StoreFile& file);

}  // namespace ko

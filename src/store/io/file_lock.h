// The lock by which writers of a store file exclude each other. Levels nest; the outermost lock
// brings the handle's view of the file up to date, and the outermost unlock commits.
#pragma once

#include "store/status.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;
class SyncWorkers;

// Takes one level. The first waits up to a minute for other holders, and moves on from a
// superseded generation. A failure takes no level.
Status AcquireFileLock(StoreFile& file);

// Leaves one level. The last commits, syncs and unlocks; whatever it answers, the file is unlocked
// afterwards and no uncommitted change is left. A voided bracket is abandoned and answers 33312.
Status ReleaseFileLock(StoreFile& file);

// Leaves the last level as ReleaseFileLock does, but the sync and the unlock after it run on one of
// `workers` while the caller goes on, so the lock goes when the sync is done. When this succeeds,
// FinishFileLockRelease must follow, and answers the rest; a later lock of the file, or the end of
// all brackets, finishes the release first. An inner level is left at once, as by ReleaseFileLock.
Status StartFileLockRelease(StoreFile& file, SyncWorkers& workers);
Status FinishFileLockRelease(StoreFile& file);

// Leaves one level without committing. The last throws the bracket's changes away. An inner level
// cannot undo its own changes alone, so if it made any it voids the bracket.
Status AbandonFileLock(StoreFile& file);

// Commits and syncs the changes so far, and keeps the lock.
Status FlushLockedFile(StoreFile& file);

// Throws away the changes of a locked file, and makes every further change and the commit of this
// bracket fail. Reads go on.
void VoidBracket(StoreFile& file);

// Whether the file may be changed now: 33330 if it is not locked, 33312 if its bracket is voided.
Status CheckChangeAllowed(const StoreFile& file);

// Ends every bracket of the handle at once, and throws its changes away.
void ReleaseAllFileLocks(PostOfficeHandle& post_office);

// The bare lock, for a change to the key page alone: no nesting, stamp, refresh or commit.
enum class SimpleLockWait : uint8_t { kTryOnce, kWait };
Status LockFileSimple(StoreFile& file, SimpleLockWait wait = SimpleLockWait::kTryOnce);
Status UnlockFileSimple(StoreFile& file);

// Syncs what was written to the file. A failure is a write error, and poisons the handle.
Status SyncStoreFile(StoreFile& file);

}  // namespace ko

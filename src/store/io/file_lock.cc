#include "store/io/file_lock.h"

#include <utility>

#include "store/io/file_events.h"
#include "store/io/generations.h"
#include "store/io/lock_stamp.h"
#include "store/io/lock_wait.h"
#include "store/io/store_file.h"
#include "store/io/trouble_log.h"
#include "store/pages/commit.h"
#include "store/pages/header_page.h"
#include "store/pages/page_cache.h"
#include "store/post_office_handle.h"

// An error that is reported anywhere below these functions poisons the handle, and so ends the
// bracket under their feet. That is why they ask again whether the file is locked.

namespace ko {
namespace {

Status OpenForLocking(StoreFile& file) {
  if (!file.is_open() || !file.io().file.mode().writes()) {
    return ReopenStoreFile(file, OpenPurpose::kWriting);
  }
  IgnoreFailure(IoFlush(file.io()));  // a failure lasts, and shows at the unlock
  return Status::kOk;
}

Status RestoreUsualMode(StoreFile& file) {
  if (!file.post_office().mode().read_only || file.held_for_one_change()) return Status::kOk;
  return ReopenStoreFile(file, OpenPurpose::kUsual);
}

Status UnlockLockArea(StoreFile& file) {
  const Status status = IoUnlock(file.io(), 0, kLockAreaSize);
  if (status != Status::kOk) {
    ReportFileTrouble(file, {TroubleSeverity::kWarning, TroubleEvent::kUnlock});
    IgnoreFailure(ReopenStoreFile(file, OpenPurpose::kUsual));  // closing frees the lock too
  }
  return status;
}

Status EndBracket(StoreFile& file) {
  if (!file.is_locked()) return Status::kOk;
  file.bracket().End();
  OnBracketEnd(file);
  return UnlockLockArea(file);
}

// Ends with the lock and the header of a generation that is not superseded.
Status LockCurrentGeneration(StoreFile& file, LockWait& wait) {
  const uint8_t start_generation = file.generation();
  const Status opened = OpenForLocking(file);
  if (opened != Status::kOk && file.is_open()) return opened;  // it was the close that failed

  for (bool step = !file.is_open();; step = true) {
    if (step && !IsOk(StepGeneration(file, start_generation, OpenPurpose::kWriting))) {
      return Status::kLockTimeout;
    }
    if (const Status locked = wait.Lock(); locked != Status::kOk) {
      if (step) IgnoreFailure(LoadHeader(file));  // readers go on with the new generation
      return locked;
    }
    DropFilePages(file);
    file.bracket().Enter();
    KO_RETURN_IF_ERROR(LoadHeader(file));
    if (!IsSuperseded(file)) return Status::kOk;
    IgnoreFailure(EndBracket(file));
  }
}

Status BeginBracket(StoreFile& file) {
  LockWait wait(file);
  KO_RETURN_IF_ERROR(LockCurrentGeneration(file, wait));
  KO_RETURN_IF_ERROR(OnOutermostLock(file));
  if (!file.is_locked()) return Status::kDamaged;
  return file.post_office().mode().lock_stamps ? CheckAndWriteLockStamp(file) : Status::kOk;
}

// Sets the handle's view back to what is on disk.
Status RollBack(StoreFile& file) {
  ThrowAwayChanges(file);
  return LoadHeader(file);
}

Status WriteChanges(StoreFile& file) {
  KO_RETURN_IF_ERROR(CheckChangeAllowed(file));
  return CommitStoreFile(file);
}

// What the last level's unlock needs before the sync, once the changes are written or gone.
Status PrepareToUnlock(StoreFile& file) {
  if (!file.is_locked()) return Status::kDamaged;
  return file.bracket().stamp() ? WriteLockStampCopy(file) : Status::kOk;
}

Status SyncAndUnlock(StoreFile& file) {
  KO_RETURN_IF_ERROR(PrepareToUnlock(file));
  KO_RETURN_IF_ERROR(SyncStoreFile(file));
  KO_RETURN_IF_ERROR(EndBracket(file));
  return RestoreUsualMode(file);
}

// As SyncAndUnlock, where the sync and the first try of the unlock ran beside.
Status EndReleaseBeside(StoreFile& file) {
  const SyncedAndUnlocked done = IoFinishFlushAndUnlock(file.io());
  if (!IsOk(done.synced)) {
    ReportFileTrouble(file, {TroubleSeverity::kError, TroubleEvent::kWrite});
    return ToStatus(done.synced);
  }
  if (!file.is_locked()) return Status::kDamaged;
  file.bracket().End();
  OnBracketEnd(file);
  if (!IsOk(done.unlocked)) KO_RETURN_IF_ERROR(UnlockLockArea(file));
  return RestoreUsualMode(file);
}

}  // namespace

Status AcquireFileLock(StoreFile& file) {
  if (file.release_beside().in_flight) IgnoreFailure(FinishFileLockRelease(file));
  if (file.post_office().poisoned()) return Status::kDamaged;
  if (file.is_locked()) {
    file.bracket().Enter();
    return Status::kOk;
  }
  const Status status = BeginBracket(file);
  if (status != Status::kOk) {
    IgnoreFailure(EndBracket(file));
    IgnoreFailure(RestoreUsualMode(file));
  }
  return status;
}

Status ReleaseFileLock(StoreFile& file) {
  if (!file.is_locked()) return Status::kNotLocked;
  if (file.lock_count() > 1) {
    file.bracket().Leave();
    return Status::kOk;
  }
  const Status status = WriteChanges(file);
  if (status == Status::kOk) return SyncAndUnlock(file);
  IgnoreFailure(AbandonFileLock(file));
  return status;
}

Status StartFileLockRelease(StoreFile& file, SyncWorkers& workers) {
  if (!file.is_locked()) return Status::kNotLocked;
  file.release_beside() = {};  // nothing is in flight, since a lock finishes that first
  if (file.lock_count() > 1) return ReleaseFileLock(file);
  const Status status = WriteChanges(file);
  if (status != Status::kOk) {
    IgnoreFailure(AbandonFileLock(file));
    return status;
  }
  KO_RETURN_IF_ERROR(PrepareToUnlock(file));
  IoStartFlushAndUnlock(file.io(), workers, 0, kLockAreaSize);
  file.release_beside() = {.in_flight = true};
  return Status::kOk;
}

// The flag goes first, since a trouble reported on the way ends all brackets.
Status FinishFileLockRelease(StoreFile& file) {
  StoreFile::ReleaseBeside& release = file.release_beside();
  if (std::exchange(release.in_flight, false)) release.outcome = EndReleaseBeside(file);
  return release.outcome;
}

Status AbandonFileLock(StoreFile& file) {
  if (!file.is_locked()) return Status::kNotLocked;
  if (file.lock_count() > 1) {
    const bool changed = file.bracket().changed_in_this_level();
    file.bracket().Leave();
    if (changed) VoidBracket(file);
    return Status::kOk;
  }
  const Status rolled_back = RollBack(file);
  return FirstFailure(rolled_back, SyncAndUnlock(file));
}

Status FlushLockedFile(StoreFile& file) {
  KO_RETURN_IF_ERROR(WriteChanges(file));
  return SyncStoreFile(file);
}

void VoidBracket(StoreFile& file) {
  if (!file.is_locked() || file.bracket().voided()) return;
  file.bracket().Void();
  IgnoreFailure(RollBack(file));  // the reads that follow will tell
}

Status CheckChangeAllowed(const StoreFile& file) {
  if (!file.is_locked()) return Status::kNotLocked;
  return file.bracket().voided() ? Status::kDamaged : Status::kOk;
}

void ReleaseAllFileLocks(PostOfficeHandle& post_office) {
  for (const auto& file : post_office.open_files()) {
    if (file->release_beside().in_flight) IgnoreFailure(FinishFileLockRelease(*file));
    if (!file->is_locked()) continue;
    ThrowAwayChanges(*file);
    IgnoreFailure(EndBracket(*file));
  }
}

Status LockFileSimple(StoreFile& file, SimpleLockWait wait) {
  if (file.is_locked()) return Status::kOk;  // the bracket's lock serves, and must survive this one
  Status status = OpenForLocking(file);
  if (status == Status::kOk) {
    status =
        wait == SimpleLockWait::kWait ? LockWait(file).Lock() : IoLock(file.io(), 0, kLockAreaSize);
  }
  if (status != Status::kOk) IgnoreFailure(RestoreUsualMode(file));
  return status;
}

Status UnlockFileSimple(StoreFile& file) {
  if (file.is_locked()) return SyncStoreFile(file);
  const Status synced = SyncStoreFile(file);
  const Status unlocked = UnlockLockArea(file);
  const Status reopened = RestoreUsualMode(file);
  return FirstFailure(synced, FirstFailure(unlocked, reopened));
}

Status SyncStoreFile(StoreFile& file) {
  const Status status = IoFlush(file.io());
  if (status != Status::kOk) {
    ReportFileTrouble(file, {TroubleSeverity::kError, TroubleEvent::kWrite});
  }
  return status;
}

}  // namespace ko

#include "store/records/store_change.h"

#include "store/records/containers.h"

namespace ko {

Result<StoreChange> StoreChange::Begin(PostOfficeHandle& post_office, StoreFileId file) {
  KO_RETURN_IF_ERROR(LockStoreFile(post_office, file));
  return StoreChange(post_office, file);
}

// Whatever an abandon answers, the level is left; and the scope is ending on a failure of its own.
StoreChange::~StoreChange() { IgnoreFailure(Abandon()); }

Status StoreChange::Flush() {
  if (post_office_ == nullptr) return Status::kNotLocked;
  return FlushStoreFile(*post_office_, file_);
}

Status StoreChange::Commit() {
  if (post_office_ == nullptr) return Status::kNotLocked;
  return UnlockStoreFile(*std::exchange(post_office_, nullptr), file_);
}

Result<CommitInFlight> StoreChange::StartCommit(SyncWorkers& workers) {
  if (post_office_ == nullptr) return Status::kNotLocked;
  PostOfficeHandle& post_office = *std::exchange(post_office_, nullptr);
  KO_RETURN_IF_ERROR(StartStoreFileUnlock(post_office, file_, workers));
  return CommitInFlight(post_office, file_);
}

CommitInFlight::~CommitInFlight() { IgnoreFailure(Finish()); }

Status CommitInFlight::Finish() {
  if (post_office_ == nullptr) return Status::kNotLocked;
  return FinishStoreFileUnlock(*std::exchange(post_office_, nullptr), file_);
}

Status StoreChange::Abandon() {
  if (post_office_ == nullptr) return Status::kNotLocked;
  return AbandonStoreFileLock(*std::exchange(post_office_, nullptr), file_);
}

}  // namespace ko

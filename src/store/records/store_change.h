// The bracket around every change to a store file.
#pragma once

#include <utility>

#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOfficeHandle;
class SyncWorkers;

// A commit whose sync runs beside the caller. The file stays locked, and must not be used, until
// it is finished; the destructor finishes it, whatever that answers.
class [[nodiscard]] CommitInFlight {
 public:
  CommitInFlight(CommitInFlight&& other) noexcept
      : post_office_(std::exchange(other.post_office_, nullptr)), file_(other.file_) {}
  CommitInFlight& operator=(CommitInFlight&&) = delete;
  ~CommitInFlight();

  // Waits for the sync and the unlock. After that it answers 33330.
  Status Finish();

 private:
  friend class StoreChange;
  CommitInFlight(PostOfficeHandle& post_office, StoreFileId file)
      : post_office_(&post_office), file_(file) {}

  PostOfficeHandle* post_office_;  // null once finished
  StoreFileId file_;
};

// Holds one level of an open file's lock, and abandons it unless it is committed. Changes nest, and
// only the outermost commit writes. An inner change that is abandoned after it changed something
// takes the outer ones with it: they answer 33312 from then on.
class [[nodiscard]] StoreChange {
 public:
  static Result<StoreChange> Begin(PostOfficeHandle& post_office, StoreFileId file);

  StoreChange(StoreChange&& other) noexcept
      : post_office_(std::exchange(other.post_office_, nullptr)), file_(other.file_) {}
  StoreChange& operator=(StoreChange&&) = delete;
  ~StoreChange();

  // Puts the bracket's changes so far on disk for good, and keeps the lock.
  Status Flush();

  // Each of these ends the change, whatever it answers. After that, all four answer 33330.
  Status Commit();
  Status Abandon();
  // Commits the outermost change as Commit does, but leaves its sync to one of `workers`.
  Result<CommitInFlight> StartCommit(SyncWorkers& workers);

 private:
  StoreChange(PostOfficeHandle& post_office, StoreFileId file)
      : post_office_(&post_office), file_(file) {}

  PostOfficeHandle* post_office_;  // null once the change has ended
  StoreFileId file_;
};

}  // namespace ko

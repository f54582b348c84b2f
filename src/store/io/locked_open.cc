/*
 * Opens a store file together with its lock, and gives both up again, with the session's read-only
 * flag cleared for the length of each call.
 */
#include "store/io/locked_open.h"

#include <utility>

#include "store/io/file_lock.h"
#include "store/io/open_store_files.h"
#include "store/io/store_file.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// Spares a read-only session the reopening around the lock of a file that it holds only briefly.
class WritingSession {
 public:
  explicit WritingSession(PostOfficeHandle& post_office)
      : mode_(post_office.mode()), was_read_only_(std::exchange(mode_.read_only, false)) {}
  WritingSession(const WritingSession&) = delete;
  WritingSession& operator=(const WritingSession&) = delete;
  ~WritingSession() { mode_.read_only = was_read_only_; }

 private:
  PostOfficeModeFlags& mode_;
  bool was_read_only_;
};

}  // namespace

Result<StoreFile*> OpenStoreFileLocked(PostOfficeHandle& post_office, FileSpec spec) {
  // Declared before the attached file and so destroyed after it: the flag is still cleared while
  // an early return lets go of the file.
  const WritingSession writing(post_office);
  KO_ASSIGN_OR_RETURN(StoreFile* const opened, OpenMailboxStoreFile(post_office, spec));
  AttachedFile file(*opened);
  if (file->references() == 1) KO_RETURN_IF_ERROR(AcquireFileLock(*file));
  return file.Keep();
}

Status UnlockAndCloseStoreFile(StoreFile& file) {
  const WritingSession writing(file.post_office());
  const Status released = ReleaseFileLock(file);
  // The lock is released first, while the file is still attached. Detaching happens even if that
  // failed, and the earlier failure is the one answered.
  return FirstFailure(released, DetachStoreFile(file));
}

}  // namespace ko

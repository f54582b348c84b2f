/*
 * Opens, locks, refreshes and closes store files by id, on top of the calls that work on an open
 * StoreFile. An open first settles the generation, from a file already open or from a record in
 * the dictionary or directory, then attaches the file and loads its key definitions. Later calls
 * find the file among the handle's open files, so an open must come first. References and lock
 * levels are counted on that shared StoreFile, which is why a close or an unlock may leave it open
 * or locked for others.
 */
#include "store/records/containers.h"

#include "store/indexes/file_indexes.h"
#include "store/indexes/index_maintenance.h"
#include "store/indexes/index_search.h"
#include "store/io/file_lock.h"
#include "store/io/locked_open.h"
#include "store/io/open_store_files.h"
#include "store/io/store_file.h"
#include "store/pages/commit.h"
#include "store/pages/text_file.h"
#include "store/post_office_handle.h"
#include "store/records/record_calls.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

// For calls that must refuse a poisoned handle. Those that have to work on one, such as the
// closes, use FindOpenStoreFile directly.
Result<StoreFile*> FindContainer(const PostOfficeHandle& post_office, StoreFileId file) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office));
  return FindOpenStoreFile(post_office, file);
}

// Readies a file that has just been given a reference, or takes the reference back.
Status FinishOpening(StoreFile& file) {
  // Keep must follow the load. Called earlier, it would leave a reference behind after a failed
  // load, and a caller that sees the open fail does not close it.
  AttachedFile attached(file);
  KO_RETURN_IF_ERROR(LoadKeyDefinitions(file));
  attached.Keep();
  return Status::kOk;
}

Result<uint32_t> GenerationInDictionary(PostOfficeHandle& post_office, RecordId record) {
  KO_ASSIGN_OR_RETURN(const auto dictionary,
                      StoreFileReference::Open(post_office, kDictionaryFile));
  return GetRecordValue(post_office, {dictionary.id(), record}, FieldTag::kGeneration);
}

// Unlike the dictionary look-up, this takes no reference of its own to the directory.
Result<uint32_t> GenerationInDirectory(PostOfficeHandle& post_office, StoreFileId mailbox) {
  KO_ASSIGN_OR_RETURN(const std::optional<RecordReference> owner,
                      FindFirstRecord(post_office, {kDirectoryFile, kEntriesByMailbox},
                                      KeyStartsWith({mailbox.value()})));
  if (!owner) return Status::kNoSuchRecord;
  return GetRecordValue(post_office, *owner, FieldTag::kMailboxGeneration);
}

// The directory file is tested first, so that it gets its own record whatever its class; other
// files of the directory class share the record of the message index. A message text file carries
// its generation in the low byte of its index, so index 0x0103 gives 3. The remaining files have
// generation 0.
Result<uint32_t> RecordedGeneration(PostOfficeHandle& post_office, StoreFileId file) {
  if (file == kDirectoryFile) {
    return GenerationInDictionary(post_office, kDirectoryGenerationRecord);
  }
  if (file.file_class() == StoreFileClass::kMessageIndex ||
      file.file_class() == StoreFileClass::kDirectory) {
    return GenerationInDictionary(post_office, kMessageIndexGenerationRecord);
  }
  if (file.is_user_mailbox()) return GenerationInDirectory(post_office, file);
  return file.is_message_text() ? file.index() & UINT8_MAX : 0;
}

// A file that is open already only gains a reference, and needs no look-up.
FileSpec SpecToOpen(PostOfficeHandle& post_office, StoreFileId file) {
  // The open file's own spec is used even if the record has since come to name another generation.
  if (const StoreFile* open = post_office.open_files().Find(file)) return open->spec();
  return {file, StoreFileGeneration(post_office, file)};
}

Status CheckMailboxRequest(const PostOfficeHandle& post_office, StoreFileId file) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office));
  return file.file_class() == StoreFileClass::kMailbox ? Status::kOk : Status::kBadArgument;
}

}  // namespace

Status OpenStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office));
  if (file.is_user_mailbox()) return Status::kBadArgument;
  return OpenStoreFileAtGeneration(post_office, SpecToOpen(post_office, file));
}

Status OpenStoreFileAtGeneration(PostOfficeHandle& post_office, FileSpec spec) {
  // A message text file has no indexes to load, and only its id is passed on: the generation in
  // the spec plays no part.
  if (spec.id.is_message_text()) return OpenTextStoreFile(post_office, spec.id).status();
  KO_ASSIGN_OR_RETURN(StoreFile* const file, AttachStoreFile(post_office, spec));
  return FinishOpening(*file);
}

Status OpenMailboxFile(PostOfficeHandle& post_office, StoreFileId file,
                       std::optional<uint8_t> generation) {
  KO_RETURN_IF_ERROR(CheckMailboxRequest(post_office, file));
  // A generation of 0 from the caller is used as given; only an absent one leads to the look-up.
  const FileSpec spec = generation ? FileSpec{file, *generation} : SpecToOpen(post_office, file);
  KO_ASSIGN_OR_RETURN(StoreFile* const mailbox, OpenMailboxStoreFile(post_office, spec));
  return FinishOpening(*mailbox);
}

Status OpenMailboxFileForOneChange(PostOfficeHandle& post_office, FileSpec spec) {
  KO_RETURN_IF_ERROR(CheckMailboxRequest(post_office, spec.id));
  KO_ASSIGN_OR_RETURN(StoreFile* const mailbox,
                      OpenMailboxStoreFile(post_office, spec, Holding::kForOneChange));
  return FinishOpening(*mailbox);
}

Status CloseStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindOpenStoreFile(post_office, file));
  // With two references to a locked file the close goes through, because the one that remains
  // still holds the lock.
  if (open->is_locked() && open->references() == 1) return Status::kFileStillLocked;
  return DetachStoreFile(*open);
}

Status CloseOpenStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindOpenStoreFile(post_office, file));
  return DetachStoreFile(*open);
}

Status OpenStoreFileForAdmin(PostOfficeHandle& post_office, StoreFileId file) {
  KO_RETURN_IF_ERROR(CheckMailboxRequest(post_office, file));
  KO_ASSIGN_OR_RETURN(StoreFile* const mailbox,
                      OpenStoreFileLocked(post_office, SpecToOpen(post_office, file)));
  return FinishOpening(*mailbox);
}

// The handle's state is noted but does not stop the close, since the lock and the reference must
// go in any case. Its failure is then reported ahead of one from the unlock.
Status CloseStoreFileForAdmin(PostOfficeHandle& post_office, StoreFileId file) {
  const Status usable = CheckPostOfficeHandle(post_office);
  StoreFile* const mailbox = post_office.open_files().Find(file);
  if (mailbox == nullptr) return FirstFailure(usable, Status::kUnlockFailed);
  return FirstFailure(usable, UnlockAndCloseStoreFile(*mailbox));
}

Status LockStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office));
  return LockOpenStoreFile(post_office, file).status();
}

Result<StoreFile*> LockOpenStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  if (file.is_null() || file.is_message_text()) return Status::kBadArgument;
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindOpenStoreFile(post_office, file));
  KO_RETURN_IF_ERROR(AcquireFileLock(*open));
  // Only the outermost lock, at count 1, deletes the indexes left unfinished; a nested one, at
  // count 2, leaves them alone.
  if (open->lock_count() == 1 && !post_office.unfinished_indexes().empty()) {
    const Status deleted = DeleteUnfinishedIndexes(post_office, file);
    if (deleted != Status::kOk) {
      // The lock is abandoned, not released, so that a half-done deletion is not committed. The
      // caller gets the deletion's failure, not one from giving up the lock.
      IgnoreFailure(AbandonFileLock(*open));
      return deleted;
    }
  }
  return open;
}

Status UnlockStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindContainer(post_office, file));
  return ReleaseFileLock(*open);
}

Status StartStoreFileUnlock(PostOfficeHandle& post_office, StoreFileId file, SyncWorkers& workers) {
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindContainer(post_office, file));
  return StartFileLockRelease(*open, workers);
}

// Makes no test of the handle, unlike the start: a handle poisoned in between must not keep the
// started unlock from being finished.
Status FinishStoreFileUnlock(PostOfficeHandle& post_office, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindOpenStoreFile(post_office, file));
  return FinishFileLockRelease(*open);
}

Status AbandonStoreFileLock(PostOfficeHandle& post_office, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindContainer(post_office, file));
  return AbandonFileLock(*open);
}

Status FlushStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindContainer(post_office, file));
  return FlushLockedFile(*open);
}

// False also for a file that is not open, so it does not show that the file can be used.
bool IsStoreFileLocked(const PostOfficeHandle& post_office, StoreFileId file) {
  const StoreFile* const open = post_office.open_files().Find(file);
  return open != nullptr && open->is_locked();
}

Status RefreshStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office));
  return RefreshOpenStoreFile(post_office, file);
}

Status RefreshOpenStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindOpenStoreFile(post_office, file));
  // The discard must pass over a locked file, whose changes may still be waiting for their commit.
  return open->is_locked() ? Status::kOk : DiscardStoreFileChanges(*open);
}

// A failed look-up and a recorded 0 give the same answer, so callers cannot tell them apart.
uint8_t StoreFileGeneration(PostOfficeHandle& post_office, StoreFileId file) {
  return GenerationOnRecord(RecordedGeneration(post_office, file).value_or(0));
}

Result<uint32_t> GetStoreFileSize(PostOfficeHandle& post_office, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreFile* const open, FindOpenStoreFile(post_office, file));
  return IoFileSize(open->io());
}

}  // namespace ko

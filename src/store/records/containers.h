// Store files as containers of records, named by their ids: opening, locking, refreshing, closing.
// Within a scope, `StoreFileReference` and `StoreChange` pair these calls up.
//
// A file that is not open answers 33331. A poisoned handle answers 33404, but can still close.
#pragma once

#include <cstdint>
#include <optional>

#include "store/io/file_spec.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;
class SyncWorkers;

// Each open gives one reference, with the file's indexes ready for use; a failed one gives none.

// Any file but a user's mailbox (33404), at its current generation.
Status OpenStoreFile(PostOfficeHandle& post_office, StoreFileId file);
Status OpenStoreFileAtGeneration(PostOfficeHandle& post_office, FileSpec spec);
// A mailbox, without its owner's password.
Status OpenMailboxFile(PostOfficeHandle& post_office, StoreFileId file,
                       std::optional<uint8_t> generation = std::nullopt);
// The same for a mailbox that is about to be locked for one change and closed after it, at the
// generation that its owner's directory record names, as the caller has read it there. A file that
// is open already only gains a reference.
Status OpenMailboxFileForOneChange(PostOfficeHandle& post_office, FileSpec spec);

// Drops one reference, unless it is the last one to a locked file (33371).
Status CloseStoreFile(PostOfficeHandle& post_office, StoreFileId file);
// Drops one reference in any case; the last one abandons a lock.
Status CloseOpenStoreFile(PostOfficeHandle& post_office, StoreFileId file);

// Opens a new mailbox for writing and locks it, also in a read-only session; a file that is open
// already only gains a reference. The close commits, and always drops the reference.
Status OpenStoreFileForAdmin(PostOfficeHandle& post_office, StoreFileId file);
Status CloseStoreFileForAdmin(PostOfficeHandle& post_office, StoreFileId file);

// A failed lock takes no level, and a failed unlock still leaves one.
Status LockStoreFile(PostOfficeHandle& post_office, StoreFileId file);
Result<StoreFile*> LockOpenStoreFile(PostOfficeHandle& post_office, StoreFileId file);
Status UnlockStoreFile(PostOfficeHandle& post_office, StoreFileId file);
// The same, with the sync and the unlock beside the caller; FinishStoreFileUnlock answers them,
// also on a poisoned handle. In between nothing may use the file.
Status StartStoreFileUnlock(PostOfficeHandle& post_office, StoreFileId file, SyncWorkers& workers);
Status FinishStoreFileUnlock(PostOfficeHandle& post_office, StoreFileId file);
Status AbandonStoreFileLock(PostOfficeHandle& post_office, StoreFileId file);
Status FlushStoreFile(PostOfficeHandle& post_office, StoreFileId file);
bool IsStoreFileLocked(const PostOfficeHandle& post_office, StoreFileId file);

// Lets the next reads see what other processes have committed. A locked file is current already.
Status RefreshStoreFile(PostOfficeHandle& post_office, StoreFileId file);
// The same, without the test of the handle.
Status RefreshOpenStoreFile(PostOfficeHandle& post_office, StoreFileId file);

// The generation on record for the file, where an open starts looking; 0 when it cannot be read.
uint8_t StoreFileGeneration(PostOfficeHandle& post_office, StoreFileId file);

Result<uint32_t> GetStoreFileSize(PostOfficeHandle& post_office, StoreFileId file);

}  // namespace ko

// Opening a mailbox for a piece of administration: without its password, for writing even in a
// read-only session, and locked from the start.
#pragma once

#include "store/io/file_spec.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;

// A file that is open already only gains a reference. A failure leaves neither lock nor reference.
Result<StoreFile*> OpenStoreFileLocked(PostOfficeHandle& post_office, FileSpec spec);

// Leaves one lock level and drops one reference, the latter even if the former fails.
Status UnlockAndCloseStoreFile(StoreFile& file);

}  // namespace ko

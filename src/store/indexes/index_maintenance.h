// Defining and deleting indexes. Each call brackets itself and leaves nothing of a failed change.
// A file that tracks its changed records refuses them with 33508.
#pragma once

#include "store/indexes/index_description.h"
#include "store/record_reference.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;

// Defines an index and answers its id: `index.id`, or a new one when that is 0. Unless it is a
// system index it is built over the file's records, which lets go of the lock every few seconds.
// A description that breaks a limit of the format answers 33509.
Result<RecordId> CreateKeyDefinition(PostOfficeHandle& post_office, RecordReference index,
                                     const IndexDescription& description);

// A system index answers 33507. The tree's pages stay where they are.
Status DeleteKeyDefinition(PostOfficeHandle& post_office, RecordReference index);

// Deletes the definitions whose build this handle left half done in the file, which it has just
// locked.
Status DeleteUnfinishedIndexes(PostOfficeHandle& post_office, StoreFileId file);

// For a new file, attached and locked, that holds only records 1 and 2 with indexes 3 and 4 listed:
// stores these two definitions and enters all four records.
Status CreateFirstIndexes(StoreFile& file);

}  // namespace ko

// Makes a store file from nothing. A post office only ever copies its files; this is where the
// templates come from.
#pragma once

#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOfficeHandle;

// Writes generation 0 of `file` into the handle's directory, under a new key, and leaves it closed.
// It holds the header record, the index list, the record-id index and the definitions index, and
// opens in the ordinary way. The message text file has none of these, and is only keyed.
//
// A bare handle will do, and the dictionary needs one: a full handle cannot be made without it.
// Add the other index definitions before any record that they cover.
Status BootstrapStoreFile(PostOfficeHandle& post_office, StoreFileId file);

}  // namespace ko

// Putting keys into a tree and taking them out, under the file's lock. A change that fails half-way
// voids the bracket, so that no broken tree is ever committed.
#pragma once

#include <cstdint>

#include "platform/function_ref.h"
#include "store/indexes/key.h"
#include "store/record_ids.h"
#include "store/status.h"

namespace ko {

class IndexTree;
class KeyCountChanges;
class StoreFile;

// Answers 33482, and changes nothing, when a unique index has the key already; 33494 when the tree
// would need an eleventh level.
Status InsertKey(IndexTree& tree, const Key& key, RecordId record, uint32_t location);

// The same, except that it is a success when this record has that entry already.
Status InsertKeyOnce(IndexTree& tree, const Key& key, RecordId record, uint32_t location);

// Answers 33481 when the record has no such entry. Its fields need no longer give that key.
Status DeleteKey(IndexTree& tree, const Key& key, RecordId record);

// The same as InsertKey and DeleteKey, except that the change of the index's count goes into
// `counts`, for ChangeKeysTogether to write.
Status InsertKey(IndexTree& tree, const Key& key, RecordId record, uint32_t location,
                 KeyCountChanges& counts);
Status DeleteKey(IndexTree& tree, const Key& key, RecordId record, KeyCountChanges& counts);

// Runs `change`, which changes several keys with the two forms above, and then writes their counts
// together, in one pass over the index list. The counts of the changes that were made are written
// even when a later one fails, so that the caller may take those back and go on, as after a lone
// change that fails before it changes anything. A failure to write the counts voids the bracket.
Status ChangeKeysTogether(StoreFile& file, FunctionRef<Status(KeyCountChanges&)> change);

}  // namespace ko

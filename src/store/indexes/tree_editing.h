// Putting keys into a tree and taking them out, under the file's lock. A change that fails half-way
// voids the bracket, so that no broken tree is ever committed.
#pragma once

#include <cstdint>

#include "store/indexes/key.h"
#include "store/record_ids.h"
#include "store/status.h"

namespace ko {

class IndexTree;

// Answers 33482, and changes nothing, when a unique index has the key already; 33494 when the tree
// would need an eleventh level.
Status InsertKey(IndexTree& tree, const Key& key, RecordId record, uint32_t location);

// The same, except that it is a success when this record has that entry already.
Status InsertKeyOnce(IndexTree& tree, const Key& key, RecordId record, uint32_t location);

// Answers 33481 when the record has no such entry. Its fields need no longer give that key.
Status DeleteKey(IndexTree& tree, const Key& key, RecordId record);

}  // namespace ko

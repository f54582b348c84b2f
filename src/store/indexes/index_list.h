// Record 2 of a store file, which lists each index with the root page of its tree and the number
// of its keys. An index that is not listed answers 33497.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/function_ref.h"
#include "store/record_ids.h"
#include "store/status.h"

namespace ko {

class StoreFile;

// In ascending order.
Result<std::vector<RecordId>> ListedIndexes(StoreFile& file);
Status ListIndex(StoreFile& file, RecordId index);
Status UnlistIndex(StoreFile& file, RecordId index);

// 0 until the index gets its first key.
Result<uint32_t> ReadListedRoot(StoreFile& file, RecordId index);
// Shows listed indexes with the roots that ReadListedRoot answers for them, in one walk over the
// list, until `visit` answers false.
Status VisitListedRoots(StoreFile& file, FunctionRef<bool(RecordId index, uint32_t root)> visit);
Status WriteListedRoot(StoreFile& file, RecordId index, uint32_t page);

Result<uint32_t> ReadKeyCount(StoreFile& file, RecordId index);
Status UpdateKeyCount(StoreFile& file, RecordId index, int change);

// Changes to the key counts of several indexes, gathered while keys go in and out and written
// together: one walk over the list finds every count, and each piece that holds one is sealed once.
class KeyCountChanges {
 public:
  void Add(RecordId index, int change);

  // Writes nothing when an index is not listed (33497). A sum of 0 leaves its count as it is.
  Status Write(StoreFile& file) const;

 private:
  struct Change {
    RecordId index = 0;
    int change = 0;
  };
  std::vector<Change> changes_;  // one for each index
};

// Whether a user's mailbox has definitions that differ from the template's.
Result<bool> HasOwnDefinitions(StoreFile& mailbox);
Status MarkOwnDefinitions(StoreFile& mailbox);

}  // namespace ko

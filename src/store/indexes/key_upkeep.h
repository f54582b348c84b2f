// Keeps a file's indexes true while the record layer commits, changes and deletes records. All of
// it runs under the file's lock. A failure may leave the indexes half changed.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "store/field_tag.h"
#include "store/indexes/key.h"
#include "store/status.h"

namespace ko {

class IndexTree;
class RecordCursor;

// Enters a newly committed record into the record-id index and into every index that covers it.
// When one refuses its key, the keys before it stay in, and counted, for the record layer to take
// out again.
Status AddRecordKeys(const RecordCursor& record);

enum class MissingKey : uint8_t { kFails, kIsPassedOver };

// Takes the record out of all indexes but the record-id and changed-records ones. This comes
// before the record is marked deleted, since criteria can read its flags.
Status RemoveRecordKeys(const RecordCursor& record, MissingKey missing = MissingKey::kFails);

// Enters a change of the record into the changed-records index: once more for each change where
// the index takes equal keys, else once for the record.
Status EnterChangedRecord(const RecordCursor& record);

// The keys that a committed record has before a change, in the indexes that the change can touch:
//
//   KO_ASSIGN_OR_RETURN(auto keys, RecordKeys::BeforeFieldChange(record, tags));
//   ... write or empty the entries ...
//   KO_ASSIGN_OR_RETURN(bool changed, keys.UpdateRecordKeys(record));
//
// The new keys come from the record as it is then stored, so they can always be found again.
class RecordKeys {
 public:
  static Result<RecordKeys> BeforeFieldChange(const RecordCursor& record,
                                              std::span<const FieldTag> tags);
  static Result<RecordKeys> BeforeFlagsChange(const RecordCursor& record);

  // Replaces the keys that now differ, and answers whether any did.
  Result<bool> UpdateRecordKeys(const RecordCursor& record) const;

 private:
  struct OldKey {
    std::shared_ptr<IndexTree> index;
    std::optional<Key> key;
  };

  template <typename IsTouched>
  static Result<RecordKeys> Capture(const RecordCursor& record, IsTouched is_touched);

  std::vector<OldKey> old_keys_;
};

}  // namespace ko

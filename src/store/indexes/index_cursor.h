// Walks the entries of a range that pass a filter. Its place is a whole key and a record id, which
// no change to the tree can spoil; the path to that place only saves a seek while it is fresh.
// Each call is one attempt: retries and the checks of the handle are `IndexHandle`'s.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "store/indexes/criteria_program.h"
#include "store/indexes/key_range.h"
#include "store/indexes/search_key.h"
#include "store/indexes/tree_path.h"
#include "store/status.h"

namespace ko {

class IndexTree;

// A move answers the record reached, or 33481. One that fails leaves the place as it was.
class IndexCursor {
 public:
  explicit IndexCursor(std::shared_ptr<IndexTree> tree, KeyRange range = {},
                       CriteriaProgram filter = {});

  IndexTree& tree() const { return *tree_; }
  void set_verify_records(bool on) { verify_records_ = on; }

  // Goes to the first entry, in a walk in that direction, that also meets `terms`.
  Result<RecordId> Find(Direction direction, const SearchKeys& terms = {});
  Result<RecordId> Step(Direction direction);
  Status SeekRecord(RecordId record);
  Result<uint32_t> Count() const;

  // The offset of the record that the last successful move reached.
  uint32_t location() const { return location_; }

 private:
  enum class Candidates : uint8_t { kAll, kBeyondPlace };

  Result<RecordId> Walk(Direction direction, const KeyRange& range, Candidates candidates);
  Result<RangeHint> CheckRangeAndCriteria(Direction direction, const KeyRange& range) const;
  Result<bool> RecordPasses(const IndexEntry& entry) const;
  Result<bool> LiesBeyondPlace(Direction direction) const;
  Result<bool> SetCurrentEntry();
  bool is_path_fresh() const;

  std::shared_ptr<IndexTree> tree_;
  KeyRange range_;
  CriteriaProgram filter_;
  bool verify_records_ = false;

  std::optional<KeptPlace> place_;
  uint32_t location_ = 0;
  TreePath path_;
  std::optional<uint64_t> path_version_;  // the tree's, while the path ends at the place
};

}  // namespace ko

/*
 * Walks index entries in either direction and answers the records that pass the range, the filter
 * and, if asked, a check against the record itself. Find and Step set the path on a first
 * candidate, and Walk goes on from there until SetCurrentEntry accepts an entry. That method alone
 * updates the place, the location and the path version, and does so together. Moves clear the path
 * version before they touch the path, so after a failure the next Step seeks its old place again.
 */
#include "store/indexes/index_cursor.h"

#include <utility>

#include "store/indexes/index_list.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/record_key.h"
#include "store/io/store_file.h"
#include "store/pages/record_location_cache.h"
#include "store/post_office_handle.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

// Builds the key anew from the record and compares its encoded bytes with the entry's. A deleted
// record merely fails the check, but one without a complete key is an error, which ends the walk
// instead of skipping the entry.
Result<bool> VerifyEntryRecord(const KeyDefinition& definition, const RecordCursor& record,
                               const IndexEntry& entry) {
  if (record.is_deleted()) return false;
  KO_ASSIGN_OR_RETURN(const std::optional<Key> key, BuildRecordKey(definition, record));
  if (!key) return Status::kKeyIncomplete;
  KO_ASSIGN_OR_RETURN(const Bytes stored, EncodeKey(record.post_office(), definition, *key));
  return AsText(stored) == AsText(entry.key);
}

}  // namespace

IndexCursor::IndexCursor(std::shared_ptr<IndexTree> tree, KeyRange range, CriteriaProgram filter)
    : tree_(std::move(tree)), range_(std::move(range)), filter_(std::move(filter)), path_(*tree_) {}

Result<RecordId> IndexCursor::Find(Direction direction, const SearchKeys& terms) {
  // The narrowed range serves this call alone; a later Step walks the cursor's full range again.
  KO_ASSIGN_OR_RETURN(const KeyRange range, range_.NarrowedBy(*tree_, terms));
  // Must be read before the reset below, after which the path never counts as fresh.
  const bool is_fresh = is_path_fresh();
  path_version_.reset();
  const KeptPlace start = range.BuildSearchKey(tree_->definition(), direction);
  const IndexPlace place = start.view();
  KO_RETURN_IF_ERROR(is_fresh ? path_.SeekNear(place) : path_.Seek(place));
  path_.BeginSearch();
  // A seek can end on an entry at or after the place sought, so a backward walk begins one slot
  // earlier.
  if (direction == Direction::kBackward) KO_RETURN_IF_ERROR(path_.StepSlot(direction));
  return Walk(direction, range, Candidates::kAll);
}

Result<RecordId> IndexCursor::Step(Direction direction) {
  if (!place_) return Find(direction);
  bool is_on_place = is_path_fresh();
  path_version_.reset();
  if (!is_on_place) {
    // A stale path is rebuilt from the kept key and record id, and the answer tells whether that
    // very entry still exists.
    KO_ASSIGN_OR_RETURN(is_on_place, path_.Seek(place_->view()));
  }
  path_.BeginSearch();
  // If the entry has gone, the path is on the one that followed it.
  if (is_on_place || direction == Direction::kBackward) {
    // Say the place was 20, now gone, between 10 and 30. The path is on 30, which a forward step
    // takes as its candidate without moving, while a backward step moves to 10. If 20 is still
    // there, both directions must leave it first.
    KO_RETURN_IF_ERROR(path_.StepSlot(direction));
  }
  return Walk(direction, range_, Candidates::kBeyondPlace);
}

Status IndexCursor::SeekRecord(RecordId record) {
  if (is_path_fresh() && place_ && place_->record == record) return Status::kOk;
  KO_ASSIGN_OR_RETURN(const RecordCursor opened, OpenRecord(tree_->file(), record));
  KO_ASSIGN_OR_RETURN(std::optional<Key> key, BuildRecordKey(tree_->definition(), opened));
  if (!key) return Status::kKeyNotFound;

  // Cleared only now, so that failing to open the record or build its key leaves a fresh path
  // usable.
  path_version_.reset();
  KO_ASSIGN_OR_RETURN(const bool is_there, path_.Seek({*key, record}));
  if (!is_there) return Status::kKeyNotFound;
  // The direction makes no difference to the answer here, because anything but kInside means the
  // record is not found.
  KO_ASSIGN_OR_RETURN(const RangeHint hint, CheckRangeAndCriteria(Direction::kForward, range_));
  if (hint != RangeHint::kInside) return Status::kKeyNotFound;
  KO_ASSIGN_OR_RETURN(const bool is_set, SetCurrentEntry());
  return is_set ? Status::kOk : Status::kKeyNotFound;
}

Result<uint32_t> IndexCursor::Count() const {
  if (range_.is_whole_index() && filter_.empty()) {
    return ReadKeyCount(tree_->file(), tree_->definition().id);
  }
  // A separate cursor does the counting, so this one keeps its place. The new one has no place
  // yet, and its first Step therefore starts at the beginning of the range. Running out of entries
  // is the normal end; other errors go to the caller.
  IndexCursor walker(tree_, range_, filter_);
  walker.set_verify_records(verify_records_);
  for (uint32_t count = 0;; ++count) {
    const Result<RecordId> next = walker.Step(Direction::kForward);
    if (next.status() == Status::kKeyNotFound) return count;
    KO_RETURN_IF_ERROR(next);
  }
}

// The entry that the path is on is the first candidate.
Result<RecordId> IndexCursor::Walk(Direction direction, const KeyRange& range,
                                   Candidates candidates) {
  while (!path_.is_at_sentinel()) {
    KO_ASSIGN_OR_RETURN(const RangeHint hint, CheckRangeAndCriteria(direction, range));
    // Only kPastTheEnd ends the walk. An entry that is merely outside is skipped, since later ones
    // may still match.
    if (hint == RangeHint::kPastTheEnd) break;
    bool is_taken = hint == RangeHint::kInside;
    if (is_taken && candidates == Candidates::kBeyondPlace) {
      // This compares with the kept place, which exists because only Step asks for it, after
      // testing that there is one.
      KO_ASSIGN_OR_RETURN(is_taken, LiesBeyondPlace(direction));
    }
    if (is_taken) {
      // An entry that passed all tests is still skipped if its key cannot be decoded.
      KO_ASSIGN_OR_RETURN(is_taken, SetCurrentEntry());
    }
    if (is_taken) return path_.entry().record;
    KO_RETURN_IF_ERROR(path_.StepSlot(direction));
  }
  return Status::kKeyNotFound;
}

Result<RangeHint> IndexCursor::CheckRangeAndCriteria(Direction direction,
                                                     const KeyRange& range) const {
  KO_ASSIGN_OR_RETURN(const RangeHint hint, range.Check(*tree_, path_.entry(), direction));
  // The range is checked first, so records are not opened for entries outside it. A record that
  // fails the filter gives kOutside, never kPastTheEnd, and the walk continues.
  if (hint != RangeHint::kInside) return hint;
  KO_ASSIGN_OR_RETURN(const bool passes, RecordPasses(path_.entry()));
  return passes ? RangeHint::kInside : RangeHint::kOutside;
}

Result<bool> IndexCursor::RecordPasses(const IndexEntry& entry) const {
  if (filter_.empty() && !verify_records_) return true;
  KO_ASSIGN_OR_RETURN(const RecordCursor record,
                      RecordCursor::OpenAt(tree_->file(), entry.record, entry.location));
  if (!filter_.empty()) {
    KO_ASSIGN_OR_RETURN(const bool passes, EvaluateCriteria(filter_, record));
    if (!passes) return false;
  }
  if (!verify_records_) return true;
  return VerifyEntryRecord(tree_->definition(), record, entry);
}

// Leaves that were read at different times can overlap, and a walk must never turn back.
Result<bool> IndexCursor::LiesBeyondPlace(Direction direction) const {
  KO_ASSIGN_OR_RETURN(const KeyOrder order, path_.CompareWithEntry(place_->view()));
  // The order is that of the place relative to the entry. Equality fails in both directions, so
  // the entry at the place itself is not answered again.
  return order == (direction == Direction::kForward ? KeyOrder::kBefore : KeyOrder::kAfter);
}

// Answers false for an entry whose whole key can no longer be told, and which so has no place.
Result<bool> IndexCursor::SetCurrentEntry() {
  StoreFile& file = tree_->file();
  const IndexEntry entry = path_.entry();
  KO_ASSIGN_OR_RETURN(std::optional<Key> key, DecodeKey(file, tree_->definition(), entry));
  // Leaves before any member changes, so the old place survives.
  if (!key) return false;
  place_ = {*std::move(key), entry.record};
  location_ = entry.location;
  // From here on the path counts as fresh, until the tree's version changes or the next move
  // clears it.
  path_version_ = tree_->version();
  // The caller is about to open the record.
  file.post_office().record_locations().RecordCacheStore({file.id(), entry.record}, entry.location);
  return true;
}

bool IndexCursor::is_path_fresh() const { return path_version_ == tree_->version(); }

}  // namespace ko

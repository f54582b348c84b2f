/*
 * Turns the difference between the keys a record had and the keys it has now into insertions and
 * deletions in each index tree. KeyInIndex answers no key when a record's type, criteria or fields
 * keep it out of an index, and that index then has nothing to gain or lose. The tree edits run
 * inside ChangeKeysTogether, which gathers the changes of the key counts and writes them at the
 * end. A change to fields or flags takes two calls, one before the record is written and one
 * after, with the old keys held in between.
 */
#include "store/indexes/key_upkeep.h"

#include <algorithm>
#include <utility>

#include "store/indexes/file_indexes.h"
#include "store/indexes/index_list.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/record_key.h"
#include "store/indexes/tree_editing.h"
#include "store/io/store_file.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

Status DeleteOldKey(IndexTree& index, const Key& key, RecordId record, MissingKey missing,
                    KeyCountChanges& counts) {
  const Status status = DeleteKey(index, key, record, counts);
  // An index that is still being built may not have come to the record yet.
  const bool may_be_missing =
      missing == MissingKey::kIsPassedOver || index.definition().is_build_pending();
  return status == Status::kKeyNotFound && may_be_missing ? Status::kOk : status;
}

}  // namespace

Status AddRecordKeys(const RecordCursor& record) {
  FileIndexes& indexes = record.file().indexes();
  // The trees are fetched before the bracket opens, so a failure here leaves the indexes
  // untouched.
  KO_ASSIGN_OR_RETURN(const FileIndexes::Trees trees, indexes.All());
  return ChangeKeysTogether(record.file(), [&](KeyCountChanges& counts) -> Status {
    KO_RETURN_IF_ERROR(InsertKey(indexes.record_id_index(), {KeyValue{record.id()}}, record.id(),
                                 record.offset(), counts));
    for (const auto& index : trees) {
      KO_ASSIGN_OR_RETURN(const std::optional<Key> key, KeyInIndex(index->definition(), record));
      // No key is no error: the record is simply not listed in this index.
      if (key) KO_RETURN_IF_ERROR(InsertKey(*index, *key, record.id(), record.offset(), counts));
    }
    return Status::kOk;
  });
}

Status RemoveRecordKeys(const RecordCursor& record, MissingKey missing) {
  KO_ASSIGN_OR_RETURN(const FileIndexes::Trees trees, record.file().indexes().All());
  return ChangeKeysTogether(record.file(), [&](KeyCountChanges& counts) -> Status {
    for (const auto& index : trees) {
      // The key is worked out again from the record, so its fields must still hold what they held
      // when it was entered.
      KO_ASSIGN_OR_RETURN(const std::optional<Key> key, KeyInIndex(index->definition(), record));
      if (key) KO_RETURN_IF_ERROR(DeleteOldKey(*index, *key, record.id(), missing, counts));
    }
    return Status::kOk;
  });
}

Status EnterChangedRecord(const RecordCursor& record) {
  KO_ASSIGN_OR_RETURN(const auto index, record.file().indexes().Find(kChangedRecordsIndex));
  // This skips the type and criteria tests of KeyInIndex, and a missing part is a failure here.
  KO_ASSIGN_OR_RETURN(const std::optional<Key> key, BuildRecordKey(index->definition(), record));
  if (!key) return Status::kKeyIncomplete;
  // Other clients read an entry for each change. A unique index has room for one per record, and a
  // record that it lists already stays listed.
  if (index->definition().allows_duplicates()) {
    // This overload also writes the key count, in the same bracket as the slot.
    return InsertKey(*index, *key, record.id(), record.offset());
  }
  return InsertKeyOnce(*index, *key, record.id(), record.offset());
}

template <typename IsTouched>
Result<RecordKeys> RecordKeys::Capture(const RecordCursor& record, IsTouched is_touched) {
  KO_ASSIGN_OR_RETURN(const FileIndexes::Trees trees, record.file().indexes().All());
  RecordKeys keys;
  for (const auto& index : trees) {
    const KeyDefinition& definition = index->definition();
    // UpdateRecordKeys visits only the indexes kept here, so the filter must let through each one
    // whose key the change can alter.
    if (!definition.Covers(record.type()) || !is_touched(definition)) continue;
    KO_ASSIGN_OR_RETURN(std::optional<Key> key, KeyInIndex(definition, record));
    // An empty key is kept too: a record that gains the missing field is then inserted, with
    // nothing to delete.
    keys.old_keys_.push_back({index, std::move(key)});
  }
  return keys;
}

Result<RecordKeys> RecordKeys::BeforeFieldChange(const RecordCursor& record,
                                                 std::span<const FieldTag> tags) {
  return Capture(record, [tags](const KeyDefinition& definition) {
    return std::any_of(tags.begin(), tags.end(),
                       [&definition](FieldTag tag) { return definition.DependsOn(tag); });
  });
}

Result<RecordKeys> RecordKeys::BeforeFlagsChange(const RecordCursor& record) {
  return Capture(record,
                 [](const KeyDefinition& definition) { return definition.criteria.ReadsFlags(); });
}

Result<bool> RecordKeys::UpdateRecordKeys(const RecordCursor& record) const {
  bool changed = false;
  KO_RETURN_IF_ERROR(ChangeKeysTogether(record.file(), [&](KeyCountChanges& counts) -> Status {
    for (const OldKey& old : old_keys_) {
      IndexTree& index = *old.index;
      KO_ASSIGN_OR_RETURN(const std::optional<Key> key, KeyInIndex(index.definition(), record));
      // Two empty keys are equal as well, so a record that stays out of the index costs no edit.
      if (key == old.key) continue;
      if (old.key) {
        // The old key goes first. Where a unique index ranks both keys as the same, inserting
        // first would answer kDuplicateKey.
        KO_RETURN_IF_ERROR(DeleteOldKey(index, *old.key, record.id(), MissingKey::kFails, counts));
      }
      if (key) KO_RETURN_IF_ERROR(InsertKey(index, *key, record.id(), record.offset(), counts));
      changed = true;
    }
    return Status::kOk;
  }));
  return changed;
}

}  // namespace ko

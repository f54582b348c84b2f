/*
 * Creates and deletes index definitions inside a StoreChange. Creation stores a definition marked
 * as pending, lists the index, bumps the schema counter, enters the existing records by a walk
 * over the record-id index, then clears the mark and bumps the counter again. The build may commit
 * at its pauses, so abandoning the change does not always undo a failure; the definition is then
 * deleted, or remembered in the post office for DeleteUnfinishedIndexes to delete later.
 */
#include "store/indexes/index_maintenance.h"

#include <cstdint>
#include <optional>

#include "store/indexes/definition_record.h"
#include "store/indexes/file_indexes.h"
#include "store/indexes/index_cursor.h"
#include "store/indexes/index_list.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/key_definition_set.h"
#include "store/indexes/key_upkeep.h"
#include "store/indexes/record_key.h"
#include "store/indexes/tree_editing.h"
#include "store/io/open_store_files.h"
#include "store/io/store_file.h"
#include "store/lock_yield.h"
#include "store/pages/header_page.h"
#include "store/post_office_handle.h"
#include "store/records/record_cursor.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

constexpr uint32_t kBuildHoldMs = 3000;
constexpr uint32_t kBuildPauseMs = 2000;
// The timer is asked only once in so many records, so a hold can overrun kBuildHoldMs by the time
// that they take.
constexpr uint32_t kRecordsBetweenYields = 100;

bool IsValidDescription(const IndexDescription& description) {
  // An empty filter is accepted without a look at its form. The fields are built here only to be
  // counted against kMaxDefinitionEntries, and are built again when the record is stored.
  return (description.flags & kIndexDefinitionFlag) != 0 && !description.name.empty() &&
         !description.record_types.empty() &&
         (description.filter.empty() || description.filter.IsWellFormed()) &&
         DefinitionFields(description).size() <= kMaxDefinitionEntries &&
         KeepsToOwnKeyLimits(description);
}

// Both callers begin their StoreChange first, so the header flags are read inside the bracket that
// the change will use.
Result<StoreFile*> FileOpenToDefinitionChanges(PostOfficeHandle& post_office, StoreFileId id) {
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindOpenStoreFile(post_office, id));
  KO_ASSIGN_OR_RETURN(const uint32_t flags, GetHeaderFlags(*file));
  if ((flags & kHeaderTracksChanges) != 0) return Status::kDefinitionsFrozen;
  return file;
}

Result<RecordId> StoreDefinitionRecord(StoreFile& file, RecordId fixed_id,
                                       const IndexDescription& description, uint32_t flags) {
  // The flags come from the argument and not from the description, which lets a caller add
  // kBuildPendingFlag. With a `fixed_id` of 0 the id is known only from the answer.
  KO_ASSIGN_OR_RETURN(
      RecordCursor record,
      CreateRecord(file.post_office(), file.id(), RecordType::kKeyDefinition,
                   DefinitionFields(description), {.user_flags = flags, .fixed_id = fixed_id}));
  KO_RETURN_IF_ERROR(record.Commit());
  return record.id();
}

// Makes a change to the definition records count: here at once, and in every other process at its
// next lock.
Status BumpSchemaCounter(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const uint32_t counter, ReadSchemaCounter(file));
  // A definition that is created without trouble bumps twice, so a counter of 7 ends at 9 if
  // nobody else changes the schema: once when the index is listed and once when its build is done.
  KO_RETURN_IF_ERROR(SetHeaderField(file, FieldTag::kSchemaCounter, counter + 1));
  if (file.id().is_user_mailbox()) KO_RETURN_IF_ERROR(MarkOwnDefinitions(file));
  // The reload comes last, after the new counter and the mailbox's mark are written.
  return ReloadKeyDefinitions(file);
}

// Enters the records that a file already has into a new index. Other writers know the index from
// the first pause on and keep it up themselves, so the build may find their entries there.
class IndexBuild {
 public:
  IndexBuild(StoreFile& file, RecordId index) : file_(file), index_(index) {}

  Status BuildIndex() {
    KO_ASSIGN_OR_RETURN(LockYieldTimer timer,
                        LockYieldTimer::StartLockYield(file_.post_office(), file_.id(),
                                                       kBuildHoldMs, kBuildPauseMs));
    KO_ASSIGN_OR_RETURN(const auto record_ids, file_.indexes().Find(kRecordIdIndex));
    IndexCursor records(record_ids);
    // Counting from 1 avoids a pause before any work is done: the first comes after 99 steps,
    // before the hundredth.
    for (uint32_t count = 1;; ++count) {
      if (count % kRecordsBetweenYields == 0) KO_RETURN_IF_ERROR(Pause(timer));
      // The cursor starts on no entry, so the first step goes to the first record. It keeps its
      // place by key and record id, which lets the walk go on after a pause in which others
      // changed the index.
      const Result<RecordId> id = records.Step(Direction::kForward);
      if (id.status() == Status::kKeyNotFound) return Status::kOk;
      KO_RETURN_IF_ERROR(id);
      KO_ASSIGN_OR_RETURN(const auto record, RecordCursor::OpenAt(file_, *id, records.location()));
      // The walk can come upon deleted records, and these must get no key.
      if (!record.is_deleted()) KO_RETURN_IF_ERROR(Enter(record));
    }
  }

  bool may_have_committed() const { return may_have_committed_; }

 private:
  Status Pause(LockYieldTimer& timer) {
    const Result<bool> paused = timer.LockYield();
    // When the yield fails it is unknown whether it committed, so a failure counts as a commit.
    // Once true, the answer stays true, even if later calls do not pause.
    may_have_committed_ = may_have_committed_ || paused.value_or(true);
    return paused.status();
  }

  Status Enter(const RecordCursor& record) {
    // Another process may have deleted the index during a pause.
    KO_ASSIGN_OR_RETURN(const auto tree, file_.indexes().Find(index_));
    // No key means that the record does not belong in this index, which is a success. The
    // insertion tolerates an entry that another writer made during a pause.
    KO_ASSIGN_OR_RETURN(const std::optional<Key> key, KeyInIndex(tree->definition(), record));
    return key ? InsertKeyOnce(*tree, *key, record.id(), record.offset()) : Status::kOk;
  }

  StoreFile& file_;
  // Kept as an id and not as a tree, since Enter looks the tree up afresh for each record.
  RecordId index_;
  bool may_have_committed_ = false;
};

Status FinishIndexBuild(StoreFile& file, RecordId index) {
  KO_ASSIGN_OR_RETURN(RecordCursor record, OpenRecord(file, index));
  // Without the bump that follows, other processes would go on with the definition that is still
  // marked as pending.
  KO_RETURN_IF_ERROR(record.ChangeFlags(kBuildPendingFlag, FlagChange::kClear));
  return BumpSchemaCounter(file);
}

}  // namespace

Result<RecordId> CreateKeyDefinition(PostOfficeHandle& post_office, RecordReference index,
                                     const IndexDescription& description) {
  if (post_office.poisoned()) return Status::kBadIndexRequest;
  KO_ASSIGN_OR_RETURN(StoreChange change, StoreChange::Begin(post_office, index.file));
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FileOpenToDefinitionChanges(post_office, index.file));
  if (!IsValidDescription(description)) return Status::kBadDefinition;

  // The id is put back into `index`, so that the listing, the build and a later deletion all name
  // the record that was really made.
  KO_ASSIGN_OR_RETURN(index.id, StoreDefinitionRecord(*file, index.id, description,
                                                      description.flags | kBuildPendingFlag));
  KO_RETURN_IF_ERROR(ListIndex(*file, index.id));
  // The build depends on this bump: Enter can find the new index only after the reload.
  KO_RETURN_IF_ERROR(BumpSchemaCounter(*file));

  IndexBuild build(*file, index.id);
  // A system index skips the build but not the finish, which clears its pending flag.
  Status status = (description.flags & kSystemIndexFlag) != 0 ? Status::kOk : build.BuildIndex();
  if (status == Status::kOk) status = FinishIndexBuild(*file, index.id);
  // The change is closed either way before the clean-up below, where DeleteKeyDefinition begins
  // one of its own.
  status = FirstFailure(status, status == Status::kOk ? change.Commit() : change.Abandon());
  if (status == Status::kOk) return index.id;
  // The failure that counts is the build's. Others may know the index already, and when the lock
  // was what failed, the definition goes at the next lock.
  if (build.may_have_committed() && DeleteKeyDefinition(post_office, index) != Status::kOk) {
    post_office.unfinished_indexes().push_back(index);
  }
  return status;
}

Status DeleteUnfinishedIndexes(PostOfficeHandle& post_office, StoreFileId file) {
  // The loop keeps an iterator into the post office's own list, so nothing that it calls may add
  // to that list or erase from it.
  std::vector<RecordReference>& unfinished = post_office.unfinished_indexes();
  for (auto index = unfinished.begin(); index != unfinished.end();) {
    if (index->file != file) {
      ++index;
      continue;
    }
    const Result<RecordCursor> record = OpenRecord(post_office, *index);
    // Once gone for good, it is forgotten; until then, the caller's bracket may yet be abandoned.
    if (record.status() == Status::kNoSuchRecord || (record.ok() && record->is_deleted())) {
      index = unfinished.erase(index);
      continue;
    }
    // A failure here ends the loop and leaves this index and those after it on the list for
    // another try.
    KO_RETURN_IF_ERROR(DeleteKeyDefinition(post_office, *index));
    ++index;
  }
  return Status::kOk;
}

Status DeleteKeyDefinition(PostOfficeHandle& post_office, RecordReference index) {
  if (post_office.poisoned()) return Status::kBadIndexRequest;
  KO_ASSIGN_OR_RETURN(StoreChange change, StoreChange::Begin(post_office, index.file));
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FileOpenToDefinitionChanges(post_office, index.file));
  KO_ASSIGN_OR_RETURN(RecordCursor record, OpenRecord(*file, index.id));
  KO_ASSIGN_OR_RETURN(const auto tree, file->indexes().Find(index.id));
  // Refused before the first write of the deletion.
  if (tree->definition().is_system_index()) return Status::kSystemIndex;

  KO_RETURN_IF_ERROR(record.Delete());
  KO_RETURN_IF_ERROR(UnlistIndex(*file, index.id));
  KO_RETURN_IF_ERROR(BumpSchemaCounter(*file));
  return change.Commit();
}

Status CreateFirstIndexes(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const uint32_t schema_counter, ReadSchemaCounter(file));
  // The file has no definition records yet, so a built-in definition is adopted before any key is
  // entered.
  file.indexes().Adopt({{BuiltInDefinitionsDefinition()}, schema_counter});
  for (const RecordId id : {kHeaderRecord, kIndexListRecord}) {
    KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenRecord(file, id));
    KO_RETURN_IF_ERROR(AddRecordKeys(record));
  }
  const IndexDescription ids = RecordIdIndexDescription();
  // These flags go in without kBuildPendingFlag, so neither definition needs FinishIndexBuild.
  KO_RETURN_IF_ERROR(StoreDefinitionRecord(file, kRecordIdIndex, ids, ids.flags));
  const IndexDescription names = DefinitionsIndexDescription();
  return StoreDefinitionRecord(file, kDefinitionsIndex, names, names.flags).status();
}

}  // namespace ko

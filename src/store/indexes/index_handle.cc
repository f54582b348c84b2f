/*
 * Runs the moves, seeks and counts of a handle on its cursor. Each of them goes through UseCursor,
 * which checks that the tree is open, reloads the file's indexes if they changed, and runs the
 * search under retries. A move yields a record id, which ReferenceTo joins with the id of the
 * file. OpenFilteredIndex narrows a key range by the prefix before it makes the cursor.
 */
#include "store/indexes/index_handle.h"

#include <utility>

#include "store/indexes/file_indexes.h"
#include "store/indexes/index_cursor.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/search_retries.h"
#include "store/io/open_store_files.h"
#include "store/io/store_file.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

constexpr size_t kMaxSearchTerms = 10;

// The frame around every use of a cursor.
template <typename Use>
auto UseCursor(IndexCursor* cursor, Use use) -> decltype(use()) {
  // The cursor is null in a handle that was moved from.
  if (cursor == nullptr || !cursor->tree().is_open()) return Status::kBadIndexRequest;
  StoreFile& file = cursor->tree().file();
  KO_RETURN_IF_ERROR(file.indexes().ReloadIfChanged());
  // Asked again because the reload may have closed this tree, for instance when its index is gone.
  if (!cursor->tree().is_open()) return Status::kBadIndexRequest;

  // Cleared before the search, so that the flag read after it tells only of a header reload that
  // happened meanwhile.
  file.post_office().set_header_reloaded(false);
  auto outcome = WithSearchRetries(file, use);
  // A read has come upon another process's commit, so the nodes that cursors hold are old.
  if (file.post_office().header_reloaded()) file.indexes().MarkFileIndexesStale();
  return outcome;
}

Result<RecordReference> ReferenceTo(const IndexCursor* cursor, Result<RecordId> reached) {
  // This must come before the cursor is read: a null cursor arrives here together with a failed
  // result.
  KO_RETURN_IF_ERROR(reached);
  return RecordReference{cursor->tree().file().id(), *reached};
}

Result<RecordReference> FindWithCursor(IndexCursor* cursor, Direction direction,
                                       const SearchKeys& terms) {
  // Tested ahead of UseCursor, so an eleventh term fails without a reload or a search.
  if (terms.size() > kMaxSearchTerms) return Status::kBadIndexRequest;
  return ReferenceTo(cursor, UseCursor(cursor, [&] { return cursor->Find(direction, terms); }));
}

Result<RecordReference> StepCursor(IndexCursor* cursor, Direction direction) {
  return ReferenceTo(cursor, UseCursor(cursor, [&] { return cursor->Step(direction); }));
}

// Terms for parts 0 and 1 pass, and so does an empty list; parts 0 and 2, or 1 alone, do not.
bool IsKeyPrefix(const SearchKeys& terms) {
  for (size_t i = 0; i < terms.size(); ++i) {
    if (terms[i].part != i) return false;
  }
  return true;
}

}  // namespace

IndexHandle::IndexHandle(std::unique_ptr<IndexCursor> cursor) : cursor_(std::move(cursor)) {}
IndexHandle::IndexHandle(IndexHandle&& other) noexcept = default;
IndexHandle& IndexHandle::operator=(IndexHandle&& other) noexcept = default;
IndexHandle::~IndexHandle() = default;

Result<RecordReference> IndexHandle::FirstKey() { return FindKey({}); }

Result<RecordReference> IndexHandle::LastKey() { return FindLastKey({}); }

Result<RecordReference> IndexHandle::NextKey() {
  return StepCursor(cursor_.get(), Direction::kForward);
}

Result<RecordReference> IndexHandle::PrevKey() {
  return StepCursor(cursor_.get(), Direction::kBackward);
}

Result<RecordReference> IndexHandle::FindKey(const SearchKeys& terms) {
  return FindWithCursor(cursor_.get(), Direction::kForward, terms);
}

Result<RecordReference> IndexHandle::FindLastKey(const SearchKeys& terms) {
  return FindWithCursor(cursor_.get(), Direction::kBackward, terms);
}

Status IndexHandle::SeekRecordKey(RecordId record) {
  return UseCursor(cursor_.get(), [&] { return cursor_->SeekRecord(record); });
}

Result<uint32_t> IndexHandle::CountKeys() {
  return UseCursor(cursor_.get(), [&] { return cursor_->Count(); });
}

void IndexHandle::SetIndexVerifyRecords(bool on) {
  // After a move there is no cursor, and the call does nothing.
  if (cursor_) cursor_->set_verify_records(on);
}

Result<IndexHandle> OpenIndex(PostOfficeHandle& post_office, RecordReference index) {
  return OpenFilteredIndex(post_office, index, {});
}

Result<IndexHandle> OpenFilteredIndex(PostOfficeHandle& post_office, RecordReference index,
                                      const SearchKeys& prefix, CriteriaProgram filter) {
  if (post_office.poisoned() || index.file.is_null() || index.id == 0 || !IsKeyPrefix(prefix)) {
    return Status::kBadIndexRequest;
  }
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindOpenStoreFile(post_office, index.file));
  KO_ASSIGN_OR_RETURN(std::shared_ptr<IndexTree> tree, file->indexes().Find(index.id));
  // Asked for here so that a failure to get the root shows when the index is opened, not at the
  // first move.
  KO_RETURN_IF_ERROR(tree->GetRootPage());
  // The range is worked out while `tree` still holds the tree, which is moved into the cursor
  // below.
  KO_ASSIGN_OR_RETURN(KeyRange range, KeyRange().NarrowedBy(*tree, prefix));
  return IndexHandle(
      std::make_unique<IndexCursor>(std::move(tree), std::move(range), std::move(filter)));
}

Result<std::optional<RecordReference>> IfFound(Result<RecordReference> moved) {
  // This test has to precede the general one, which would pass the end of the index on as a
  // failure.
  if (moved.status() == Status::kKeyNotFound) return std::nullopt;
  KO_RETURN_IF_ERROR(moved);
  return *moved;
}

}  // namespace ko

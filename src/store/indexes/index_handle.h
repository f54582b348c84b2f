// A cursor on one index. It needs no lock, and keeps its place by key and record id while this or
// another process changes the index around it. For one look-up or one walk, see index_search.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "store/indexes/criteria_program.h"
#include "store/indexes/search_key.h"
#include "store/record_reference.h"
#include "store/status.h"

namespace ko {

class IndexCursor;
class PostOfficeHandle;

// A move answers the record that the cursor is then on, or 33481 when there is no such entry.
// After any failure the cursor is where it was. Once its file is closed or its index deleted, a
// handle answers 33489; it may outlive both, and the post-office handle too.
class IndexHandle {
 public:
  explicit IndexHandle(std::unique_ptr<IndexCursor> cursor);
  IndexHandle(IndexHandle&& other) noexcept;
  IndexHandle& operator=(IndexHandle&& other) noexcept;
  ~IndexHandle();

  Result<RecordReference> FirstKey();
  Result<RecordReference> LastKey();
  // On a cursor that is on no entry yet, these go to the first and to the last one.
  Result<RecordReference> NextKey();
  Result<RecordReference> PrevKey();

  // The first (last) entry of the handle's range that meets all of at most 10 terms. The terms do
  // not limit later moves.
  Result<RecordReference> FindKey(const SearchKeys& terms);
  Result<RecordReference> FindLastKey(const SearchKeys& terms);

  // Goes to the entry of that record, if it is in the handle's range.
  Status SeekRecordKey(RecordId record);

  // The number of entries in the handle's range. The cursor does not move.
  Result<uint32_t> CountKeys();

  // When on, an entry whose record is deleted or no longer has that key is passed over.
  void SetIndexVerifyRecords(bool on);

 private:
  std::unique_ptr<IndexCursor> cursor_;
};

// `index` names the file, which must be open, and the index's definition record.
Result<IndexHandle> OpenIndex(PostOfficeHandle& post_office, RecordReference index);

// A handle that sees only the entries that meet the prefix and whose records pass the filter. The
// prefix has terms for the parts 0, 1, ... in this order. Either may be empty.
Result<IndexHandle> OpenFilteredIndex(PostOfficeHandle& post_office, RecordReference index,
                                      const SearchKeys& prefix, CriteriaProgram filter = {});

// Tells the end of an index from a failure: 33481 becomes a success without a record.
Result<std::optional<RecordReference>> IfFound(Result<RecordReference> moved);

}  // namespace ko

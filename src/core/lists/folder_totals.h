// The running totals of a folder: of its own messages, and of all those in and beneath it. The
// changes need the mailbox's lock, and commit the records that they change.
#pragma once

#include <cstdint>

#include "core/api_error.h"
#include "postoffice/folder_flags.h"
#include "store/records/record_cursor.h"

namespace ko {

template <typename Number>
struct BasicTotals {
  Number count = 0;
  Number size = 0;
  Number unread_count = 0;
  Number unread_size = 0;

  friend bool operator==(const BasicTotals&, const BasicTotals&) = default;
};
using FolderTotals = BasicTotals<uint32_t>;
using TotalsChange = BasicTotals<int64_t>;

// Answers -1 for a record that is no folder, or no longer one.
ApiResult<RecordCursor> OpenFolderRecord(PostOfficeHandle& post_office, RecordReference folder);

// Of a folder or a container. A total that it lacks is 0.
ApiResult<FolderTotals> ReadFolderTotals(const RecordCursor& record);
ApiResult<FolderTotals> ReadSubtreeTotals(const RecordCursor& folder);

// The sum, held within what a total can be.
uint32_t AddToTotal(uint32_t total, int64_t delta);

enum class Counted : uint8_t {
  kAsRead,      // in the count and the size
  kAsUnread,    // in those and in the unread totals
  kUnreadOnly,  // in the unread totals alone, as when a message is marked
};

// Counts `delta` more messages of `size` bytes each in the folder and in its ancestors. A count
// that would fall below 0 is left alone, with its size. The root folder keeps no totals.
ApiError AdjustFolderTotals(PostOfficeHandle& post_office, RecordReference folder, int32_t delta,
                            uint32_t size, Counted counted);
// The same on the folder's record as the caller holds it, which is committed with the fields
// `beside` set as well, whether or not any total changes.
ApiError AdjustFolderTotals(PostOfficeHandle& post_office, RecordCursor& folder, int32_t delta,
                            uint32_t size, Counted counted, FieldList beside);

// Adds to the subtree totals of the folder and its ancestors. Parents that loop answer `kLoop`.
ApiError PropagateFolderTotals(PostOfficeHandle& post_office, RecordReference folder,
                               const TotalsChange& change);

}  // namespace ko

// Containers: records of the message index that hold a folder's totals as one viewer sees them. The
// post office's own container follows the folder. A user's lags behind, and what the folder has
// gained since it was last brought up to date is unread for that user.
#pragma once

#include <cstdint>

#include "core/lists/folder_totals.h"

namespace ko {

class Session;

struct ContainerKey {
  RecordId viewer;  // The directory entry of a user, or of the own post office.
  RecordId owner;   // The directory entry whose mailbox holds the folder.
  RecordId folder;
};

// The container's id, or 0 when there is none.
ApiResult<RecordId> FindContainer(PostOfficeHandle& post_office, const ContainerKey& key);
// Locks the message index only if it must make one, which starts with all totals 0.
ApiResult<RecordCursor> FindOrCreateContainer(PostOfficeHandle& post_office,
                                              const ContainerKey& key);

ApiResult<FolderTotals> GetBoardTotals(Session& session, RecordId board);
// The board's count and size, with the unread totals of the user who is logged in.
ApiResult<FolderTotals> GetBoardTotalsForUser(Session& session, RecordId board);

// Tells the containers that the folder has these totals now that its message number `sequence` has
// been entered. For the user who entered it, it is read if all earlier ones were.
ApiError MirrorNewMessage(Session& session, RecordId owner, RecordId folder, uint32_t sequence,
                          const FolderTotals& totals);

}  // namespace ko

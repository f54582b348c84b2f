// The folder records of a mailbox, which form a tree by naming their parents. Names are in the
// session's code page, and siblings differ in more than their case.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/api_error.h"
#include "postoffice/folder_flags.h"
#include "store/record_ids.h"
#include "store/record_reference.h"

namespace ko {

class CriteriaProgram;
class PostOfficeHandle;
class RecordCursor;
class Session;

// Of the index `kFoldersByParent`.
inline constexpr uint16_t kFolderNameKeyPart = 1;

constexpr bool IsMovableSystemFolder(uint32_t flags) {
  return (flags & kSystemFolderFlag) != 0 && (flags & kMovableFolderFlag) != 0;
}

// The folders that no mailbox can do without. They are neither deleted nor taken over.
inline constexpr RecordId kEssentialFolders[] = {kRootFolder, kInboxFolder, kOutboxFolder,
                                                 kUserFoldersRoot};

// The filter for those messages of `kViewsFolder` that belong to this folder.
CriteriaProgram ViewsStoredFrom(RecordId folder);

// Its id, or 0 when there is none.
ApiResult<RecordId> FindChildFolder(PostOfficeHandle& post_office, RecordReference parent,
                                    std::string_view name);
// Answers -37 when there is one.
ApiError CheckNameIsFree(PostOfficeHandle& post_office, RecordReference parent,
                         std::string_view name);

// Whether `folder` is `top` or lies beneath it. Answers -60 when its ancestors go round in a
// circle.
ApiResult<bool> IsInSubtree(PostOfficeHandle& post_office, RecordReference folder, RecordId top);
// Answers -45 when it does.
ApiError CheckOutsideSubtree(PostOfficeHandle& post_office, RecordReference folder, RecordId top);
// For a walk down from the folder: answers -1 when it is none, and -60 when the walk would not end.
ApiError CheckSubtreeEnds(PostOfficeHandle& post_office, RecordReference folder);

// Each of these is one change of the mailbox, with its checks made under the lock. An id that is no
// folder's answers -1.

ApiResult<RecordId> AddFolder(Session& session, RecordReference parent, std::string_view name);
// With all that it holds. Answers -37 also for the parent that the folder has.
ApiError MoveFolder(PostOfficeHandle& post_office, RecordReference folder, RecordId new_parent);
ApiError ChangeFolder(PostOfficeHandle& post_office, RecordReference folder,
                      const std::function<ApiError(RecordCursor&)>& change);

}  // namespace ko

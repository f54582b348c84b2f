#include "messages/folders/spare_folder_list.h"

#include <utility>

#include "core/session/session.h"
#include "messages/folders/folder_list.h"

namespace ko {
namespace {

// A list from before a logout has lost its index, even if the same user has logged in again.
bool CanServeAsSpare(FolderChildList& list) {
  return list.ParentId() == kUserFoldersRoot &&
         list.RecordClass() == list.GetSession().MailboxFileId() && list.First().ok();
}

}  // namespace

ApiResult<std::unique_ptr<List>> AcquireFolderList(Session& session) {
  std::unique_ptr<List> list = std::move(session.SpareFolderList());
  if (list == nullptr) {
    KO_ASSIGN_OR_RETURN(list, FolderChildList::Open(session, kUserFoldersRoot));
  }
  list->SetLastError(ApiError::kOk);
  return list;
}

void ReleaseFolderList(std::unique_ptr<Handle> handle) {
  auto* const list = dynamic_cast<FolderChildList*>(handle.get());
  if (list == nullptr) return;
  std::unique_ptr<List>& spare = list->GetSession().SpareFolderList();
  if (spare == nullptr && CanServeAsSpare(*list)) spare.reset(static_cast<List*>(handle.release()));
}

}  // namespace ko

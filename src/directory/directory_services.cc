#include "directory/directory_services.h"

#include "directory/boards/bulletin_board_list.h"
#include "directory/directory_list.h"
#include "directory/links/link_entry_list.h"
#include "directory/links/user_link_list.h"
#include "messages/folders/folder_list.h"

namespace ko {
namespace {

template <typename Derived>
ApiResult<std::unique_ptr<List>> AsSessionList(ApiResult<std::unique_ptr<Derived>> opened) {
  KO_RETURN_IF_ERROR(opened);
  return *std::move(opened);
}

}  // namespace

ApiResult<std::unique_ptr<List>> DirectoryServices::OpenDirectoryList(Session& session) {
  return AsSessionList(DirectoryList::Open(session));
}

ApiResult<std::unique_ptr<List>> DirectoryServices::OpenList(Session& session, SessionList list) {
  switch (list) {
    case SessionList::kUserFolders:
      return AsSessionList(FolderChildList::Open(session, kUserFoldersRoot));
    case SessionList::kPostOfficeBoards:
      return AsSessionList(BulletinBoardList::Open(session));
    default:
      return ApiError::kUnsupported;
  }
}

ApiResult<uint32_t> DirectoryServices::RightsOfUser(Session& session, RecordId user) {
  return ReadUserRights(session, user);
}

ApiResult<uint32_t> DirectoryServices::DelegatePermission(Session& session, RecordId owner,
                                                          RecordId delegate) {
  return ReadDelegatePermission(session, owner, delegate);
}

}  // namespace ko

#include "directory/directory_services.h"

#include "directory/boards/bulletin_board_list.h"
#include "directory/directory_list.h"
#include "directory/links/link_entry_list.h"
#include "directory/links/user_link_list.h"
#include "directory/lists/board_directory_list.h"
#include "directory/private/private_directory.h"
#include "directory/updates/directory_updates.h"
#include "messages/folders/folder_list.h"

namespace ko {

ApiResult<std::unique_ptr<List>> DirectoryServices::OpenDirectoryList(Session& session) {
  return AsList(DirectoryList::Open(session));
}

ApiResult<std::unique_ptr<List>> DirectoryServices::OpenList(Session& session, SessionList list) {
  switch (list) {
    case SessionList::kUserFolders:
      return AsList(FolderChildList::Open(session, kUserFoldersRoot));
    case SessionList::kPostOfficeBoards:
      return AsList(BulletinBoardList::Open(session));
    case SessionList::kPrivateDirectory:
      return AsList(PrivateDirectory::OpenFiltered(session));
    case SessionList::kPrivateLists:
      return AsList(DirectorySubList::Open(session));
    case SessionList::kPublicLists:
      return AsList(BoardDirectoryList::Open(session));
  }
  return ApiError::kFailed;
}

ApiResult<uint32_t> DirectoryServices::RightsOfUser(Session& session, RecordId user) {
  return ReadUserRights(session, user);
}

ApiResult<uint32_t> DirectoryServices::DelegatePermission(Session& session, RecordId owner,
                                                          RecordId delegate) {
  return ReadDelegatePermission(session, owner, delegate);
}

ApiError DirectoryServices::SendQueuedUpdates(Session& session) {
  return SendDirectoryUpdates(session);
}

}  // namespace ko

#include "messages/folders/folder_deletion.h"

#include <optional>
#include <vector>

#include "core/lists/folder_totals.h"
#include "core/session/session.h"
#include "messages/folders/folder_tree.h"
#include "messages/message.h"
#include "store/indexes/index_search.h"
#include "store/records/containers.h"

namespace ko {
namespace {

// Something that must go before its folder can.
struct FolderContent {
  RecordId id = 0;
  RecordId listed_in = 0;  // the folder whose messages it is among; 0 for a subfolder
};

ApiResult<std::optional<FolderContent>> FindContent(PostOfficeHandle& post_office,
                                                    RecordReference folder) {
  using Found = std::optional<FolderContent>;
  const auto first_in = [&](RecordId index, RecordId parent, const CriteriaProgram& filter = {}) {
    return FindFirstRecord(post_office, {folder.file, index}, KeyStartsWith({parent}), filter);
  };
  KO_ASSIGN_OR_RETURN(const auto child, first_in(kFoldersByParent, folder.id));
  if (child) return Found({.id = child->id});
  KO_ASSIGN_OR_RETURN(const auto message, first_in(kMessagesByFolder, folder.id));
  if (message) return Found({message->id, folder.id});
  KO_ASSIGN_OR_RETURN(const auto view,
                      first_in(kMessagesByFolder, kViewsFolder, ViewsStoredFrom(folder.id)));
  return view ? Found({view->id, kViewsFolder}) : Found();
}

ApiError CheckMayDelete(PostOfficeHandle& post_office, RecordReference folder) {
  KO_RETURN_IF_ERROR(CheckSubtreeEnds(post_office, folder));
  for (const RecordId essential : kEssentialFolders) {
    KO_ASSIGN_OR_RETURN(const bool would_go,
                        IsInSubtree(post_office, {folder.file, essential}, folder.id));
    if (would_go) return ApiError::kNotPermitted;
  }
  return ApiError::kOk;
}

// Leaves the folder alone, and answers false, when something has come into it after all.
ApiResult<bool> RemoveIfEmpty(PostOfficeHandle& post_office, RecordReference folder) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, folder.file));
  KO_ASSIGN_OR_RETURN(RecordCursor record, OpenFolderRecord(post_office, folder));
  KO_ASSIGN_OR_RETURN(const auto content, FindContent(post_office, folder));
  if (content) return false;
  if (IsMovableSystemFolder(record.flags())) {
    KO_RETURN_IF_ERROR(MoveFolder(post_office, folder, kRootFolder));
  } else {
    KO_RETURN_IF_ERROR(record.Delete());
  }
  KO_RETURN_IF_ERROR(change.Commit());
  return true;
}

ApiError DeleteMessageEntry(Session& session, const FolderContent& entry) {
  KO_ASSIGN_OR_RETURN(const auto messages, Message::OpenFolder(session, entry.listed_in));
  KO_RETURN_IF_ERROR(messages->GoTo(entry.id));
  return messages->Destroy();
}

// A crash can leave a folder in the index under a parent that it no longer has.
ApiError CheckIsChild(PostOfficeHandle& post_office, RecordReference child, RecordId parent) {
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenFolderRecord(post_office, child));
  KO_ASSIGN_OR_RETURN(const RecordId stored_parent, record.Number(FieldTag::kParent));
  return stored_parent == parent ? ApiError::kOk : ApiError::kFailed;
}

}  // namespace

// Depth first, and without recursion, since nothing limits the depth of a tree.
ApiError DeleteFolder(Session& session, RecordReference folder) {
  if (folder.file != session.MailboxFileId()) return ApiError::kFailed;
  PostOfficeHandle& post_office = session.GetPostOfficeHandle();
  KO_RETURN_IF_ERROR(RefreshStoreFile(post_office, folder.file));
  KO_RETURN_IF_ERROR(CheckMayDelete(post_office, folder));

  RecordId last_deleted = 0;
  for (std::vector path = {folder}; !path.empty();) {
    KO_ASSIGN_OR_RETURN(const auto content, FindContent(post_office, path.back()));
    if (!content) {
      KO_ASSIGN_OR_RETURN(const bool removed, RemoveIfEmpty(post_office, path.back()));
      if (removed) path.pop_back();
    } else if (content->listed_in == 0) {
      KO_RETURN_IF_ERROR(CheckIsChild(post_office, {folder.file, content->id}, path.back().id));
      path.push_back({folder.file, content->id});
    } else {
      // A crash can leave a deleted entry in the index, where it would stay the first for ever.
      if (content->id == last_deleted) return ApiError::kFailed;
      KO_RETURN_IF_ERROR(DeleteMessageEntry(session, *content));
      last_deleted = content->id;
    }
  }
  return ApiError::kOk;
}

}  // namespace ko

/*
 * Copies or moves a folder, with its messages and subfolders, to another parent in the same
 * mailbox. For a plain move CopyTree only gives the folder a new parent. The other modes go
 * through CopyFolder, which checks the tree and makes the top folder within one store change;
 * after the commit, CopyContents works through the subtree and fills one folder at a time.
 */
#include "messages/folders/folder_copy.h"

#include <deque>

#include "core/session/same_post_office.h"
#include "core/session/session.h"
#include "ko/list_calls.h"
#include "messages/folders/folder_list.h"
#include "messages/folders/folder_tree.h"
#include "messages/message.h"
#include "store/indexes/index_search.h"
#include "store/records/record_calls.h"

namespace ko {
namespace {

struct FolderPair {
  RecordId original;
  RecordId copy;
};

ApiError MoveAllMessages(Message& from, Message& to) {
  // Takes the first message again and again, since each move removes it from `from` and brings up
  // the next. The loop ends when the folder is empty.
  for (ItemId moved = kNoItem;;) {
    KO_ASSIGN_OR_RETURN(const ItemId first, from.First());
    if (first == kNoItem) return ApiError::kOk;
    // A crash can leave a deleted entry in the index, where it would stay the first for ever.
    if (first == moved) return ApiError::kFailed;
    KO_RETURN_IF_ERROR(to.Create({.source = &from, .position = KO_POSITION_MOVE}));
    moved = first;
  }
}

ApiError FillCopy(Session& session, FolderPair folders, uint32_t mode) {
  KO_ASSIGN_OR_RETURN(const auto from, Message::OpenFolder(session, folders.original));
  KO_ASSIGN_OR_RETURN(const auto to, Message::OpenFolder(session, folders.copy));
  // KO_POSITION_MOVE does not get this far, because CopyTree handles it. Any mode left other than
  // a copy empties the original folders but leaves them standing.
  if (mode != KO_POSITION_COPY) return MoveAllMessages(*from, *to);
  return from->ForEachItem([&] { return to->Create({.source = from.get()}); });
}

// Without recursion, since nothing limits the depth of a tree.
ApiError CopyContents(Session& session, StoreFileId mailbox, FolderPair top, uint32_t mode) {
  PostOfficeHandle& post_office = session.GetPostOfficeHandle();
  // Goes level by level: for A with children B and C, and D within B, the order is A, B, C, D. The
  // copy of a parent thus exists before AddFolder needs it.
  for (std::deque<FolderPair> waiting = {top}; !waiting.empty(); waiting.pop_front()) {
    const FolderPair folders = waiting.front();
    KO_RETURN_IF_ERROR(FillCopy(session, folders, mode));
    // The children are collected in full before the first copy is added, so the new folders cannot
    // disturb the search.
    KO_ASSIGN_OR_RETURN(const auto children,
                        CollectRecords(post_office, {mailbox, kFoldersByParent},
                                       KeyStartsWith({folders.original})));
    for (const RecordReference child : children) {
      KO_ASSIGN_OR_RETURN(const std::string name,
                          GetRecordText(post_office, child, FieldTag::kFolderName));
      KO_ASSIGN_OR_RETURN(const RecordId copy, AddFolder(session, {mailbox, folders.copy}, name));
      waiting.push_back({child.id, copy});
    }
  }
  return ApiError::kOk;
}

// Only the top of the copy is made by the list, which may take over a system folder for it.
ApiError CopyFolder(FolderList& destination, RecordReference original, uint32_t mode) {
  PostOfficeHandle& post_office = destination.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, original.file));
  // Both checks keep CopyContents finite: a folder that was its own ancestor, or a copy placed
  // inside the original, would give the walk new folders without end.
  KO_RETURN_IF_ERROR(CheckSubtreeEnds(post_office, original));
  KO_RETURN_IF_ERROR(CheckOutsideSubtree(post_office, destination.Parent(), original.id));
  KO_ASSIGN_OR_RETURN(const std::string name,
                      GetRecordText(post_office, original, FieldTag::kFolderName));
  // Returns the list to its old place if creating or committing fails; Stay leaves it on the new
  // folder.
  SavedPosition position(destination);
  KO_RETURN_IF_ERROR(destination.CreateFolder(name));
  KO_RETURN_IF_ERROR(change.Commit());
  position.Stay();

  // The original itself was taken over, and has come with all that it holds.
  if (destination.Current() == original.id) return ApiError::kOk;
  return CopyContents(destination.GetSession(), original.file, {original.id, destination.Current()},
                      mode);
}

}  // namespace

ApiError CopyTree(FolderList& destination, FolderList& source, uint32_t mode) {
  KO_ASSIGN_OR_RETURN(const bool same_post_office,
                      IsSamePostOffice(source.GetSession(), destination.GetSession()));
  const RecordReference folder = source.CurrentRecordReference();
  // File ids are compared only along with the post office, since the same id elsewhere would be a
  // different mailbox.
  if (!same_post_office || folder.file != destination.RecordClass()) return ApiError::kFailed;
  if (mode != KO_POSITION_MOVE) return CopyFolder(destination, folder, mode);
  // The folder keeps its id when it moves, so the list can find it by that id under the new
  // parent.
  KO_RETURN_IF_ERROR(MoveFolder(destination.GetPostOfficeHandle(), folder, destination.ParentId()));
  return destination.GoTo(folder.id).status();
}

}  // namespace ko

/*
 * Files a message from one session in a folder or on a board of another, which it finds by name.
 * RemoteCopy checks permission, reads fresh flags and opens the copy stream, and only then finds
 * or creates the place. If asked, it searches that place for a message with the same key before it
 * files the stream there. The source is changed last: a copy may answer its receipt request, and a
 * move deletes it.
 */
#include "messages/filing/remote_copy.h"

#include <memory>
#include <string>
#include <utility>

#include "core/progress.h"
#include "core/session/session.h"
#include "ko/message_attributes.h"
#include "ko/message_calls.h"
#include "messages/board_message_list.h"
#include "messages/filing/message_copy_stream.h"
#include "messages/filing/message_deletion.h"
#include "messages/filing/message_filing.h"
#include "messages/filing/message_key.h"
#include "messages/filing/read_marks.h"
#include "messages/filing/stored_entry.h"
#include "messages/folders/folder_attributes.h"

namespace ko {
namespace {

// Where the copy goes in the other session.
struct RemotePlace {
  // The owner is the target's user for a folder, and the board itself for a board. Only a named
  // folder fills in the folder id.
  CopyTarget target;
  std::unique_ptr<List> boards = {};  // For a board: a list that stands on it.
  bool is_new = false;
};

bool IsOnBoard(const Message& message) {
  return message.folder().container_kind == KO_OBJECT_BOARDS;
}

// From a folder or the summary, any other session with a user will do. From a board the target
// must be mobile, and a move out of a session that is not mobile has to pass CheckMayMove before
// anything is created or filed.
ApiError CheckMayCopyRemotely(Message& message, const Session& target, FilingMode mode) {
  // Compares the objects, so two sessions of the same user still count as different.
  if (&target == &message.GetSession()) return ApiError::kFailed;
  if (target.UserEntryId() == 0) return ApiError::kNotPermitted;
  if (ListsFolders(message.folder().container_kind)) return ApiError::kOk;
  if (!IsOnBoard(message) || !target.IsMobileSession()) return ApiError::kNotPermitted;
  const bool asks_first = mode == FilingMode::kMove && !message.GetSession().IsMobileSession();
  return asks_first ? CheckMayMove(message) : ApiError::kOk;
}

// The KO_MESSAGE_ bits as they are now. The text of a deleted message may be another's already.
ApiResult<uint16_t> FreshFlagsOf(Message& message) {
  if (!message.IsInFolder()) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(message.Refresh());
  KO_ASSIGN_OR_RETURN(const auto entry, OpenMessageEntry(message.GetPostOfficeHandle(),
                                                         message.CurrentRecordReference()));
  if (entry.is_deleted()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const uint32_t flags, message.GetNumber(KO_ATTR_MESSAGE_FLAGS));
  return static_cast<uint16_t>(flags);
}

// A board's name comes from its directory record, a folder's from the source session's own list of
// folders. Either is in the source's code page, and FindRemotePlace translates it.
ApiResult<std::string> NameOfPlace(Message& message) {
  Session& session = message.GetSession();
  if (IsOnBoard(message)) {
    KO_ASSIGN_OR_RETURN(const auto board, OpenRecord(session.GetPostOfficeHandle(),
                                                     {kDirectoryFile, message.OwnerEntryId()}));
    return ReadTextField(board, FieldTag::kName);
  }
  KO_ASSIGN_OR_RETURN(const auto folders,
                      session.services().OpenList(session, SessionList::kUserFolders));
  KO_RETURN_IF_ERROR(folders->GoTo(message.GetFolderId()));
  return folders->GetText(KO_ATTR_NAME);
}

// Leaves the list on the item of that name, and answers whether it had to be made.
ApiResult<bool> GoToOrCreate(List& places, const std::string& name) {
  KO_RETURN_IF_ERROR(places.Refresh());
  KO_ASSIGN_OR_RETURN(const ItemId found, places.Match(KO_ATTR_NAME, name, KO_MATCH_EXACT));
  if (found != kNoItem) return false;
  KO_RETURN_IF_ERROR(places.Create({.name = name}));
  return true;
}

ApiResult<RemotePlace> FindRemotePlace(Message& message, Session& target) {
  RemotePlace place = {.target = {.owner = target.UserEntryId()}};
  // The summary names no folder, so the default target stands. As `is_new` stays false, a search
  // for duplicates still takes place there.
  if (message.folder().container_kind == KO_OBJECT_FOLDER_SUMMARY) return place;

  KO_ASSIGN_OR_RETURN(std::string name, NameOfPlace(message));
  // The name has to be in the target session's code page before it is matched or used to create a
  // place, or an existing folder with other than plain letters could be missed.
  KO_ASSIGN_OR_RETURN(
      name, target.Text().TranslateString(message.GetSession().CodePage(), kSessionCodePage, name));
  const SessionList which =
      IsOnBoard(message) ? SessionList::kPostOfficeBoards : SessionList::kUserFolders;
  KO_ASSIGN_OR_RETURN(auto places, target.services().OpenList(target, which));
  KO_ASSIGN_OR_RETURN(place.is_new, GoToOrCreate(*places, name));
  if (IsOnBoard(message)) {
    KO_ASSIGN_OR_RETURN(place.target.owner, places->GetNumber(KO_ATTR_CURRENT_ITEM));
    // Handed over only after its current item has been read. The list has to live on with the
    // place, because OpenMessagesAt opens the board's messages from it.
    place.boards = std::move(places);
  } else {
    place.target.folder = places->Current();
  }
  return place;
}

ApiResult<std::unique_ptr<Message>> OpenMessagesAt(Session& target, const RemotePlace& place) {
  if (place.boards == nullptr) return Message::OpenFolder(target, place.target.folder);
  KO_ASSIGN_OR_RETURN(std::unique_ptr<Message> posts, BoardMessageList::Open(*place.boards));
  return posts;
}

// Works out the source's key once and compares it with that of each message in the place until one
// agrees. Equal keys count as the same message; the texts themselves are not compared. The error
// it then answers makes RemoteCopy return before it files anything.
ApiError CheckNotCopiedYet(Message& message, Session& target, const RemotePlace& place) {
  KO_ASSIGN_OR_RETURN(const uint32_t key, MessageKey(message));
  KO_ASSIGN_OR_RETURN(const auto present, OpenMessagesAt(target, place));
  KO_ASSIGN_OR_RETURN(const uint32_t count, present->Count());
  ProgressReport progress(message.GetSession(), KO_TASK_REMOTE_COPY_SEARCH, &message, count);
  return present->ForEachItem([&] {
    progress.Step(0);
    // A message that cannot be read is no copy that the user has.
    const ApiResult<uint32_t> other = MessageKey(*present);
    return other.ok() && *other == key ? ApiError::kAlreadyCopied : ApiError::kOk;
  });
}

}  // namespace

ApiError RemoteCopy(Message& message, Session& target, uint16_t options) {
  const FilingMode mode = (options & KO_COPY_MOVE) != 0 ? FilingMode::kMove : FilingMode::kCopy;
  KO_RETURN_IF_ERROR(CheckMayCopyRemotely(message, target, mode));
  // The flags and the stream come before FindRemotePlace, so a message that is deleted or cannot
  // be opened fails before a folder or board is made for it.
  KO_ASSIGN_OR_RETURN(const uint16_t flags, FreshFlagsOf(message));
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(MessageCopyStream stream, MessageCopyStream::Open(*header));

  KO_ASSIGN_OR_RETURN(const RemotePlace place, FindRemotePlace(message, target));
  // A place that was created a moment ago needs no search.
  if ((options & KO_COPY_NO_DUPLICATE) != 0 && !place.is_new) {
    // The task callback could move the list, and a move would then delete the wrong message.
    const SavedPosition position(message);
    KO_RETURN_IF_ERROR(CheckNotCopiedYet(message, target, place));
  }

  // Whether copying counts as reading depends on the preferences of the source's session, not of
  // the target's.
  const CopyMarks marks = mode == FilingMode::kMove
                              ? CopyMarks::ForMove(flags)
                              : CopyMarks::ForCopy(flags, message.GetSession());
  KO_RETURN_IF_ERROR(stream.FileCopy(target, place.target, marks.flags()));
  if (mode == FilingMode::kCopy) {
    marks.SendReceiptIfDue(message);
    return ApiError::kOk;
  }
  // Reached only when FileCopy has succeeded. If this check refuses, the source stays where it is
  // beside the filed copy.
  KO_RETURN_IF_ERROR(CheckMayMove(message));
  // A request for a receipt has gone with the copy.
  return DeleteCurrent(message, PendingReceipt::kDrop);
}

}  // namespace ko

/*
 * Lists a board's messages and works out what one user has read from a single number, the mark, in
 * that user's container record. Opening a list finds or creates the container; without one the
 * mark reads as 0 and cannot be moved. Marking goes through MoveMark, which changes the mark and
 * the user's unread totals together, by summing the posts between the old mark and the new. A set
 * in memory adds single messages to what the mark covers, for this list alone. Deleting depends on
 * rights, or on who sent the stored message.
 */
#include "messages/board_message_list.h"

#include <algorithm>

#include "core/lists/entry_lookup.h"
#include "core/lists/folder_containers.h"
#include "core/session/session.h"
#include "ko/message_attributes.h"
#include "messages/header/header_text.h"
#include "store/indexes/index_search.h"
#include "store/records/containers.h"

namespace ko {
namespace {

// The board stands where a folder's owner would, with its messages in the inbox folder. The
// methods below therefore pass OwnerEntryId as the board.
ApiResult<MessageFolder> FolderOfBoard(List& boards) {
  KO_ASSIGN_OR_RETURN(const RecordId board, boards.GetNumber(KO_ATTR_CURRENT_ITEM));
  KO_ASSIGN_OR_RETURN(const uint32_t mailbox, boards.GetNumber(KO_ATTR_MAILBOX));
  return MessageFolder{StoreFileId(mailbox), board, kInboxFolder, KO_OBJECT_BOARDS,
                       boards.Current()};
}

// Signed, so that MoveMark can negate the sums to take posts out of the unread totals.
struct PostTotals {
  int64_t count = 0;
  int64_t size = 0;
};

// Of the board's messages whose sequence numbers lie above `after`, up to `last`.
ApiResult<PostTotals> SumPosts(PostOfficeHandle& post_office, StoreFileId mailbox, uint32_t after,
                               uint32_t last) {
  PostTotals totals;
  KO_ASSIGN_OR_RETURN(IndexHandle posts,
                      OpenFilteredIndex(post_office, {mailbox, kMessagesByFolder},
                                        KeyStartsWith({kInboxFolder}), {}));
  // The walk follows the sequence numbers upwards, which is why the first one above the upper
  // limit can end it. With limits 10 and 13, posts 10, 11, 13 and 14 give a count of 2: the search
  // begins above 10, and 14 stops the loop.
  Result<RecordReference> post = posts.FindKey(
      {SearchKey::Number(0, kInboxFolder), SearchKey::Number(1, after, MatchMode::kAbove)});
  for (; post.ok(); post = posts.NextKey()) {
    KO_ASSIGN_OR_RETURN(const RecordCursor entry, OpenRecord(post_office, *post));
    KO_ASSIGN_OR_RETURN(const uint32_t sequence, entry.Number(FieldTag::kSequenceNumber));
    if (sequence > last) break;
    KO_ASSIGN_OR_RETURN(const uint32_t size, entry.Number(FieldTag::kRangeLength));
    ++totals.count;
    totals.size += size;
  }
  // Running out of keys is a normal end. Any other failure must not pass for a complete sum.
  KO_RETURN_IF_ERROR(IfFound(post));
  return totals;
}

ApiError WriteBoardMark(RecordCursor& container, uint32_t mark, PostTotals more_unread) {
  KO_ASSIGN_OR_RETURN(const FolderTotals totals, ReadFolderTotals(container));
  // The mark and the totals are set together, because the totals describe the posts above that
  // mark.
  KO_RETURN_IF_ERROR(container.SetAll(
      {{FieldTag::kUnreadCount, AddToTotal(totals.unread_count, more_unread.count)},
       {FieldTag::kUnreadSize, AddToTotal(totals.unread_size, more_unread.size)},
       {FieldTag::kReadThrough, mark}}));
  return MapStatusToApiError(container.Commit());
}

ApiResult<bool> WasPostedHereByUser(Session& session, const RecordBuffer& record) {
  const TaggedField* const sender = record.FindField(FieldType::kSender);
  if (sender == nullptr) return false;
  const HeaderText texts(session, record);
  // A location other than this post office rules the user out, since a user elsewhere may bear the
  // same name. A sender without a location counts as local.
  for (const TaggedField& field : record.Group(sender->id)) {
    if (field.type != FieldType::kLocation) continue;
    KO_ASSIGN_OR_RETURN(const bool here, texts.CompareFieldText(field, session.PostOfficeName()));
    if (!here) return false;
  }
  KO_ASSIGN_OR_RETURN(const std::string name, texts.GetFieldText(*sender, kSessionCodePage));
  KO_ASSIGN_OR_RETURN(const RecordId poster,
                      FindEntryByName(session, kDirectoryFile, EntryKind::kUser, name));
  // CanModify has already turned away a session whose user entry is 0, so this compares with a
  // real user.
  return poster == session.UserEntryId();
}

}  // namespace

ApiResult<std::unique_ptr<BoardMessageList>> BoardMessageList::Open(
    List& boards, const MessageSelection& selection) {
  KO_ASSIGN_OR_RETURN(const MessageFolder folder, FolderOfBoard(boards));
  std::unique_ptr<BoardMessageList> list(new BoardMessageList(boards.GetSession()));
  KO_RETURN_IF_ERROR(list->InitList(folder, selection));
  // The board can be read without marks.
  IgnoreFailure(list->FindUserContainer());
  return list;
}

ApiResult<std::unique_ptr<BoardMessageList>> BoardMessageList::OpenById(List& boards,
                                                                        RecordId entry) {
  KO_ASSIGN_OR_RETURN(const MessageFolder folder, FolderOfBoard(boards));
  std::unique_ptr<BoardMessageList> list(new BoardMessageList(boards.GetSession()));
  KO_RETURN_IF_ERROR(list->InitById(folder, entry));
  // The id may name an entry in another folder, but the marks and sums here deal with the inbox
  // folder alone.
  if (list->GetFolderId() != kInboxFolder) return ApiError::kFailed;
  IgnoreFailure(list->FindUserContainer());
  return list;
}

ApiError BoardMessageList::FindUserContainer() {
  KO_RETURN_IF_ERROR(RefreshStoreFile(GetPostOfficeHandle(), kMessageIndexFile));
  const RecordId user = GetSession().UserEntryId();
  // A guest is no failure. The container stays 0, so the mark reads as 0 and MoveMark refuses.
  if (user == 0) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(
      const RecordCursor container,
      FindOrCreateContainer(GetPostOfficeHandle(), {user, OwnerEntryId(), kInboxFolder}));
  container_ = container.id();
  reader_ = user;
  return ApiError::kOk;
}

// The count and the marks lie in the message index.
ApiResult<bool> BoardMessageList::Refresh() {
  KO_RETURN_IF_ERROR(RefreshStoreFile(GetPostOfficeHandle(), kMessageIndexFile));
  return Message::Refresh();
}

ApiResult<uint32_t> BoardMessageList::Count() {
  // Comes from the board's totals, so the selection with which the list was opened does not narrow
  // it.
  KO_ASSIGN_OR_RETURN(const FolderTotals totals, GetBoardTotals(GetSession(), OwnerEntryId()));
  return totals.count;
}

ApiResult<AttributeValue> BoardMessageList::GetAttribute(AttributeId id) {
  return id == KO_ATTR_MESSAGE_FLAGS ? FlagValue(IsRead()) : Message::GetAttribute(id);
}

ApiError BoardMessageList::SetAttribute(AttributeId id, const AttributeInput& value) {
  return id == KO_ATTR_HEADER_FLAG_1 ? ApiError::kFailed : Message::SetAttribute(id, value);
}

ApiError BoardMessageList::Destroy() {
  KO_ASSIGN_OR_RETURN(const bool may, CanModify());
  return may ? Message::Destroy() : ApiError::kNotPermitted;
}

ApiResult<bool> BoardMessageList::CanModify() {
  Session& session = GetSession();
  if (session.IsAdministrator() || session.HasRight(KO_RIGHT_BOARDS)) return true;
  if (session.UserEntryId() == 0 || Current() == kNoItem) return false;
  KO_ASSIGN_OR_RETURN(const auto header, HeaderBuffer());
  // Not the handle's copy, in which the caller may have made himself the sender.
  KO_ASSIGN_OR_RETURN(const RecordBuffer stored, header->ReadAsSeen());
  return WasPostedHereByUser(session, stored);
}

ApiResult<uint32_t> BoardMessageList::ReadThroughMark() {
  if (container_ == 0) return 0U;
  // The mark is not kept in the object, so MoveMark gets the value that holds under its lock.
  return ReadRecordNumber(GetPostOfficeHandle(), {kMessageIndexFile, container_},
                          FieldTag::kReadThrough);
}

ApiResult<bool> BoardMessageList::IsRead() {
  KO_ASSIGN_OR_RETURN(const uint32_t sequence, ReadCurrentNumber(FieldTag::kSequenceNumber));
  KO_ASSIGN_OR_RETURN(const uint32_t mark, ReadThroughMark());
  // With a mark of 12 and 15 in the set, messages 11 and 15 are read and 14 is not.
  return sequence <= mark || read_set_.contains(sequence);
}

ApiError BoardMessageList::MarkRead() {
  KO_ASSIGN_OR_RETURN(const uint32_t sequence, ReadCurrentNumber(FieldTag::kSequenceNumber));
  KO_ASSIGN_OR_RETURN(const bool moved, MoveMark(sequence, MarkDirection::kForward));
  // If the mark already lay at or beyond this message, nothing is remembered: the message is read
  // through the mark alone, and becomes unread here too when another session takes the mark back.
  if (moved) read_set_.insert(sequence);
  return ApiError::kOk;
}

ApiError BoardMessageList::MarkUnread() {
  KO_ASSIGN_OR_RETURN(const uint32_t sequence, ReadCurrentNumber(FieldTag::kSequenceNumber));
  // Guards the subtraction below, which would wrap round to the highest number.
  if (sequence == 0) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(MoveMark(sequence - 1, MarkDirection::kBack));
  // Otherwise the set would keep these messages read whatever the mark says. With a mark of 20 and
  // both 15 and 18 in the set, marking 15 unread puts the mark at 14 and drops both. This is done
  // even when the mark was lower already.
  read_set_.erase(read_set_.lower_bound(sequence), read_set_.end());
  return ApiError::kOk;
}

// All is read under the lock, since another session of the same user may be marking too.
ApiResult<bool> BoardMessageList::MoveMark(uint32_t mark, MarkDirection direction) {
  // The container belongs to the user who opened the list, so a session that now has another user
  // must not move the mark.
  if (container_ == 0 || reader_ != GetSession().UserEntryId()) return ApiError::kFailed;
  PostOfficeHandle& post_office = GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(const uint32_t old_mark, ReadThroughMark());
  const bool forward = direction == MarkDirection::kForward;
  const bool moves = forward ? mark > old_mark : mark < old_mark;
  if (moves) {
    // The user's totals must include the new messages before these can be taken out of them.
    KO_RETURN_IF_ERROR(GetBoardTotalsForUser(GetSession(), OwnerEntryId()));
    KO_RETURN_IF_ERROR(Invalidate(RecordClass()));
    // Both directions cover the same posts, as the lower mark is excluded and the higher included.
    // Going from 10 to 13 takes posts 11 to 13 out of the unread totals, and going back from 13 to
    // 10 adds them again.
    KO_ASSIGN_OR_RETURN(
        const PostTotals passed,
        SumPosts(post_office, RecordClass(), std::min(mark, old_mark), std::max(mark, old_mark)));
    // Opened only now, so that WriteBoardMark starts from the totals as the update above has left
    // them.
    KO_ASSIGN_OR_RETURN(auto container, OpenRecord(post_office, {kMessageIndexFile, container_}));
    KO_RETURN_IF_ERROR(WriteBoardMark(container, mark,
                                      forward ? PostTotals{-passed.count, -passed.size} : passed));
  }
  KO_RETURN_IF_ERROR(change.Commit());
  return moves;
}

}  // namespace ko

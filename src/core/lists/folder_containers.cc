/*
 * Keeps running totals of a folder in container records, one for each viewer, and makes a
 * container when it is first needed. The shared container has the post office's id as its viewer
 * and is brought up to date by MirrorNewMessage. A user's container holds that user's unread
 * numbers beside the shared totals they were last reckoned from. Comparing the sequence numbers of
 * the two shows whether the user's lags, and CatchUpWithBoard then stores the difference.
 * Decisions to write are made from records read after a StoreChange has begun.
 */
#include "core/lists/folder_containers.h"

#include "core/session/session.h"
#include "store/indexes/index_search.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

constexpr uint32_t kContainerSlots = 12;

ApiResult<RecordId> CreateContainer(PostOfficeHandle& post_office, const ContainerKey& key) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, kMessageIndexFile));
  // Another process may have made it since our search without the lock.
  KO_ASSIGN_OR_RETURN(RecordId id, FindContainer(post_office, key));
  if (id == 0) {
    const FieldList fields = {{FieldTag::kContainerOwner, key.owner},
                              {FieldTag::kContainerFolder, key.folder},
                              {FieldTag::kPublicEntry, key.viewer},
                              {FieldTag::kLastSequenceNumber, 0U},
                              {FieldTag::kMessageCount, 0U},
                              {FieldTag::kTotalSize, 0U},
                              {FieldTag::kUnreadCount, 0U},
                              {FieldTag::kUnreadSize, 0U},
                              {FieldTag::kReadThrough, 0U}};
    KO_ASSIGN_OR_RETURN(auto container,
                        CreateRecord(post_office, kMessageIndexFile, RecordType::kContainer, fields,
                                     {.slots = kContainerSlots}));
    KO_RETURN_IF_ERROR(container.Commit());
    id = container.id();
  }
  KO_RETURN_IF_ERROR(change.Commit());
  return id;
}

// A container with what it held when it was opened.
struct Container {
  // Opening can write: a missing container is created with totals of zero. That begins a change of
  // its own, even when the caller is already inside one.
  static ApiResult<Container> Open(PostOfficeHandle& post_office, const ContainerKey& key) {
    KO_ASSIGN_OR_RETURN(const RecordCursor record, FindOrCreateContainer(post_office, key));
    KO_ASSIGN_OR_RETURN(const uint32_t sequence, record.Number(FieldTag::kLastSequenceNumber));
    KO_ASSIGN_OR_RETURN(const FolderTotals totals, ReadFolderTotals(record));
    return Container{record, sequence, totals};
  }

  // The sequence and the totals are committed together, because the sequence says which messages
  // the totals cover. The members `sequence` and `totals` keep what they held at opening.
  ApiError Write(uint32_t new_sequence, const FolderTotals& new_totals) {
    KO_RETURN_IF_ERROR(record.SetAll({{FieldTag::kLastSequenceNumber, new_sequence},
                                      {FieldTag::kMessageCount, new_totals.count},
                                      {FieldTag::kTotalSize, new_totals.size},
                                      {FieldTag::kUnreadCount, new_totals.unread_count},
                                      {FieldTag::kUnreadSize, new_totals.unread_size}}));
    return MapStatusToApiError(record.Commit());
  }

  RecordCursor record;
  uint32_t sequence;  // of the last message that the totals include
  FolderTotals totals;
};

// A board as the user who is logged in sees it.
struct UserBoardView {
  static ApiResult<UserBoardView> Open(Session& session, RecordId board) {
    PostOfficeHandle& post_office = session.GetPostOfficeHandle();
    KO_ASSIGN_OR_RETURN(
        const Container shared,
        Container::Open(post_office, {session.PostOfficeId(), board, kInboxFolder}));
    KO_ASSIGN_OR_RETURN(const Container own,
                        Container::Open(post_office, {session.UserEntryId(), board, kInboxFolder}));
    return UserBoardView{shared, own};
  }

  bool IsBehind() const { return own.sequence != shared.sequence; }

  FolderTotals Totals() const {
    FolderTotals totals = {shared.totals.count, shared.totals.size, own.totals.unread_count,
                           own.totals.unread_size};
    if (!IsBehind()) return totals;
    // Whatever the shared container has gained since the user's totals were stored counts as
    // unread. With 10 messages shared, 7 in the user's container and 2 of them unread, the result
    // is 2 + 3 = 5. The difference is taken in int64_t because the shared count may also have
    // fallen below the user's, which makes it negative.
    totals.unread_count = AddToTotal(totals.unread_count, int64_t{totals.count} - own.totals.count);
    totals.unread_size = AddToTotal(totals.unread_size, int64_t{totals.size} - own.totals.size);
    return totals;
  }

  Container shared;
  Container own;
};

ApiResult<FolderTotals> CatchUpWithBoard(Session& session, RecordId board) {
  KO_ASSIGN_OR_RETURN(auto change,
                      StoreChange::Begin(session.GetPostOfficeHandle(), kMessageIndexFile));
  // Another session of the same user may have been quicker.
  KO_ASSIGN_OR_RETURN(UserBoardView view, UserBoardView::Open(session, board));
  const FolderTotals totals = view.Totals();
  // Storing the shared sequence makes the two equal, so the next read does not add the same
  // messages again.
  if (view.IsBehind()) KO_RETURN_IF_ERROR(view.own.Write(view.shared.sequence, totals));
  KO_RETURN_IF_ERROR(change.Commit());
  return totals;
}

ApiError CountOwnMessageAsRead(PostOfficeHandle& post_office, const ContainerKey& key,
                               uint32_t sequence, const FolderTotals& totals) {
  KO_ASSIGN_OR_RETURN(Container own, Container::Open(post_office, key));
  // The read-through number advances without gaps. At 7, message 8 moves it on, but message 9 does
  // not, since that would pass over message 8 as if it had been read.
  KO_ASSIGN_OR_RETURN(const uint32_t read_through, own.record.Number(FieldTag::kReadThrough));
  // Taking the container back to this message would count the later ones twice.
  if (read_through != sequence - 1 || own.sequence > sequence) return ApiError::kOk;
  // This is not committed here; Write commits the same record, so the read-through number and the
  // totals are stored together.
  KO_RETURN_IF_ERROR(own.record.Set(FieldTag::kReadThrough, sequence));
  // The new count and size are stored while the unread numbers stay as they were, which keeps the
  // user's own message out of the next difference. If the shared count is 11 and 11 is stored
  // here, Totals has nothing to add.
  return own.Write(sequence,
                   {totals.count, totals.size, own.totals.unread_count, own.totals.unread_size});
}

}  // namespace

ApiResult<RecordId> FindContainer(PostOfficeHandle& post_office, const ContainerKey& key) {
  KO_ASSIGN_OR_RETURN(const auto container,
                      FindFirstRecord(post_office, {kMessageIndexFile, kContainersByViewer},
                                      KeyStartsWith({key.viewer, key.owner, key.folder})));
  return container ? container->id : 0;
}

ApiResult<RecordCursor> FindOrCreateContainer(PostOfficeHandle& post_office,
                                              const ContainerKey& key) {
  KO_ASSIGN_OR_RETURN(RecordId id, FindContainer(post_office, key));
  if (id == 0) {
    KO_ASSIGN_OR_RETURN(id, CreateContainer(post_office, key));
  }
  KO_ASSIGN_OR_RETURN(RecordCursor container, OpenRecord(post_office, {kMessageIndexFile, id}));
  return container;
}

ApiResult<FolderTotals> GetBoardTotals(Session& session, RecordId board) {
  KO_ASSIGN_OR_RETURN(const RecordCursor shared,
                      FindOrCreateContainer(session.GetPostOfficeHandle(),
                                            {session.PostOfficeId(), board, kInboxFolder}));
  return ReadFolderTotals(shared);
}

ApiResult<FolderTotals> GetBoardTotalsForUser(Session& session, RecordId board) {
  KO_ASSIGN_OR_RETURN(const UserBoardView view, UserBoardView::Open(session, board));
  // The first look begins no change of its own unless a container is missing. Only a user who is
  // behind pays for a second look inside a change.
  return view.IsBehind() ? CatchUpWithBoard(session, board) : view.Totals();
}

ApiError MirrorNewMessage(Session& session, RecordId owner, RecordId folder, uint32_t sequence,
                          const FolderTotals& totals) {
  PostOfficeHandle& post_office = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(Container shared,
                      Container::Open(post_office, {session.PostOfficeId(), owner, folder}));
  // The mailbox is no longer locked, so a later message may have been mirrored first.
  if (shared.sequence <= sequence) KO_RETURN_IF_ERROR(shared.Write(sequence, totals));
  // A session whose user entry id is 0 has no container of its own to update.
  if (const RecordId user = session.UserEntryId(); user != 0) {
    KO_RETURN_IF_ERROR(CountOwnMessageAsRead(post_office, {user, owner, folder}, sequence, totals));
  }
  return MapStatusToApiError(change.Commit());
}

}  // namespace ko

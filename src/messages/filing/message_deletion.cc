#include "messages/filing/message_deletion.h"

#include "core/lists/folder_containers.h"
#include "core/session/session.h"
#include "core/values/message_flags.h"
#include "messages/message.h"
#include "messages/replies/receipt_message.h"
#include "postoffice/bodies/message_records.h"
#include "store/indexes/index_search.h"

namespace ko {
namespace {

// Leaves a trace of the entry under the folder's next number, which it answers.
ApiResult<uint32_t> AddIndexEntry(const RecordCursor& record, const StoredEntry& entry,
                                  RecordCursor& folder) {
  KO_ASSIGN_OR_RETURN(const uint32_t origin, record.NumberOr(FieldTag::kOriginSequenceNumber, 0));
  KO_ASSIGN_OR_RETURN(const uint32_t number,
                      AddToNumberField(folder, FieldTag::kLastSequenceNumber, 1));
  KO_RETURN_IF_ERROR(folder.Commit());

  const FieldList fields = {{FieldTag::kParent, entry.folder},
                            {FieldTag::kSequenceNumber, entry.sequence},
                            {FieldTag::kOriginSequenceNumber, origin},
                            {FieldTag::kUniqueId, entry.message.post_office_unique_id},
                            {FieldTag::kMessageUniqueId, entry.message.unique_id},
                            {FieldTag::kDeletionNumber, number}};
  const bool read = (record.flags() & kMessageStatusTraceAsRead) != 0;
  KO_ASSIGN_OR_RETURN(auto trace, CreateRecord(record.post_office(), record.reference().file,
                                               RecordType::kDeletionEntry, fields,
                                               {.user_flags = read ? kMessageStatusRead : 0}));
  KO_RETURN_IF_ERROR(trace.Commit());
  return number;
}

// A container that has not caught up with the message never counted it.
ApiError TakeOutOfContainer(RecordCursor& container, const StoredEntry& entry) {
  KO_ASSIGN_OR_RETURN(const uint32_t counted, container.Number(FieldTag::kLastSequenceNumber));
  if (counted < entry.sequence) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const uint32_t read_through, container.NumberOr(FieldTag::kReadThrough, 0));
  KO_ASSIGN_OR_RETURN(const FolderTotals totals, ReadFolderTotals(container));
  const int64_t size = entry.message.size;
  const int64_t unread = read_through < entry.sequence ? 1 : 0;
  KO_RETURN_IF_ERROR(
      container.SetAll({{FieldTag::kMessageCount, AddToTotal(totals.count, -1)},
                        {FieldTag::kTotalSize, AddToTotal(totals.size, -size)},
                        {FieldTag::kUnreadCount, AddToTotal(totals.unread_count, -unread)},
                        {FieldTag::kUnreadSize, AddToTotal(totals.unread_size, -unread * size)}}));
  return MapStatusToApiError(container.Commit());
}

ApiError TakeOutOfContainers(PostOfficeHandle& post_office, RecordId owner,
                             const StoredEntry& entry) {
  KO_ASSIGN_OR_RETURN(const auto containers,
                      CollectRecords(post_office, {kMessageIndexFile, kContainersByOwner},
                                     KeyStartsWith({owner, entry.folder})));
  for (const RecordReference reference : containers) {
    KO_ASSIGN_OR_RETURN(auto container, OpenRecord(post_office, reference));
    KO_RETURN_IF_ERROR(TakeOutOfContainer(container, entry));
  }
  return ApiError::kOk;
}

ApiError NoteDeletionNumber(PostOfficeHandle& post_office, const ContainerKey& key,
                            uint32_t number) {
  KO_ASSIGN_OR_RETURN(const RecordId container, FindContainer(post_office, key));
  if (container == 0) return ApiError::kOk;
  return ChangeRecord(post_office, {kMessageIndexFile, container}, [number](RecordCursor& record) {
    return MapStatusToApiError(record.Set(FieldTag::kLastSequenceNumber, number));
  });
}

}  // namespace

ApiResult<EntryDeletion> EntryDeletion::Begin(PostOfficeHandle& post_office,
                                              RecordReference entry) {
  EntryDeletion deletion;
  KO_ASSIGN_OR_RETURN(RecordCursor record, OpenMessageEntry(post_office, entry));
  // An index may still find an entry that is deleted, and then loses it.
  if (record.is_deleted()) KO_RETURN_IF_ERROR(record.Delete());
  if (!record.is_deleted()) KO_RETURN_IF_ERROR(deletion.Remove(record));
  return deletion;
}

ApiError EntryDeletion::Remove(RecordCursor& record) {
  PostOfficeHandle& post_office = record.post_office();
  const StoreFileId mailbox = record.reference().file;
  KO_ASSIGN_OR_RETURN(const StoredEntry entry, StoredEntry::Read(record));
  KO_ASSIGN_OR_RETURN(auto folder, OpenRecord(post_office, {mailbox, entry.folder}));
  if ((record.flags() & kMessageStatusLeavesTrace) != 0) {
    KO_ASSIGN_OR_RETURN(deletion_number_, AddIndexEntry(record, entry, folder));
  }
  // A delivery that was cut short may have left some of the entry's keys out.
  KO_RETURN_IF_ERROR(record.Delete(MissingKey::kIsPassedOver));
  KO_RETURN_IF_ERROR(
      AdjustFolderTotals(post_office, folder.reference(), -1, entry.message.size,
                         entry.Has(KO_MESSAGE_READ) ? Counted::kAsRead : Counted::kAsUnread));

  // Even when the entry is not marked as shared: a crash may have kept the mark from the disk.
  KO_ASSIGN_OR_RETURN(auto others, FindEntriesOfMessage(post_office, mailbox, entry.message));
  if (others.size() == 1) {
    KO_RETURN_IF_ERROR(ChangeEntryStatus(others.front(), kMessageStatusShared, FlagChange::kClear));
  }
  entry_ = entry;
  was_last_ = others.empty();
  folder_is_mirrored_ = (folder.flags() & kMirroredFolderFlag) != 0;
  return ApiError::kOk;
}

// The message is deleted whatever fails here, and none of these steps depends on another.
void EntryDeletion::Finish(Message& message, PendingReceipt receipt) const {
  if (entry_) {
    if (receipt == PendingReceipt::kSend && entry_->Has(KO_MESSAGE_RECEIPT_PENDING)) {
      SendReceipt(message);
    }
    if (was_last_) {
      IgnoreFailure(RemoveMessageHolder(message.GetSession().GetPostOffice(),
                                        entry_->message.message_number, message.OwnerEntryId()));
    }
    IgnoreFailure(UpdateContainers(message));
  }
  message.SetCachedCount(std::nullopt);
  IgnoreFailure(message.First());
}

ApiError EntryDeletion::UpdateContainers(Message& message) const {
  if (!folder_is_mirrored_ && deletion_number_ == 0) return ApiError::kOk;
  PostOfficeHandle& post_office = message.GetPostOfficeHandle();
  const RecordId owner = message.OwnerEntryId();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, kMessageIndexFile));
  if (deletion_number_ != 0) {
    const ContainerKey own = {message.GetSession().PostOfficeId(), owner, entry_->folder};
    KO_RETURN_IF_ERROR(NoteDeletionNumber(post_office, own, deletion_number_));
  }
  if (folder_is_mirrored_) KO_RETURN_IF_ERROR(TakeOutOfContainers(post_office, owner, *entry_));
  return MapStatusToApiError(change.Commit());
}

ApiError DeleteCurrent(Message& message, PendingReceipt receipt) {
  if (!message.IsInFolder()) return ApiError::kFailed;
  PostOfficeHandle& post_office = message.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, message.RecordClass()));
  KO_ASSIGN_OR_RETURN(const EntryDeletion deletion,
                      EntryDeletion::Begin(post_office, message.CurrentRecordReference()));
  KO_RETURN_IF_ERROR(change.Commit());
  deletion.Finish(message, receipt);
  return ApiError::kOk;
}

ApiError DestroyMessage(Message& message) {
  if (message.GetType() == KO_OBJECT_ARCHIVE) return ApiError::kNotPermitted;
  const bool automatic = message.GetSession().preferences().auto_receipt != 0;
  return DeleteCurrent(message, automatic ? PendingReceipt::kSend : PendingReceipt::kDrop);
}

}  // namespace ko

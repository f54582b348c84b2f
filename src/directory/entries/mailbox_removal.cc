/*
 * Deletes a mailbox by reading the numbers of its messages, giving up the owner's holds on them
 * and then removing its files. Holds come first because the mailbox is the list of what to
 * release, and a failure on the way leaves the files in place.
 */
#include "directory/entries/mailbox_removal.h"

#include <set>

#include "postoffice/bodies/message_records.h"
#include "postoffice/mailbox_files.h"
#include "postoffice/post_office.h"
#include "store/indexes/index_search.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

// A set, so that a message with several entries in the mailbox is worked through once. The file
// reference is held to keep the mailbox open during the walk.
Status CollectMessages(PostOfficeHandle& store, StoreFileId mailbox,
                       std::set<MessageNumber>& messages) {
  KO_ASSIGN_OR_RETURN(const auto file, StoreFileReference::OpenUpToDate(store, mailbox));
  KO_ASSIGN_OR_RETURN(IndexHandle entries, OpenIndex(store, {mailbox, kMessagesByUniqueId}));
  return ForEachRecord(entries, [&](RecordReference entry) -> Status {
    KO_ASSIGN_OR_RETURN(const MessageNumber message,
                        GetRecordValue(store, entry, FieldTag::kMessageNumber));
    messages.insert(message);
    return Status::kOk;
  });
}

Status ReleaseEveryHold(PostOffice& post_office, MessageNumber message, HolderId holder) {
  Status released = Status::kOk;
  while (IsOk(released)) released = RemoveMessageHolder(post_office, message, holder);
  const bool none_left = released == Status::kNotAHolder || released == Status::kKeyNotFound;
  return none_left ? Status::kOk : released;
}

}  // namespace

ApiResult<bool> HoldsMessages(PostOfficeHandle& post_office, StoreFileId mailbox) {
  KO_ASSIGN_OR_RETURN(const auto file, StoreFileReference::OpenUpToDate(post_office, mailbox));
  KO_ASSIGN_OR_RETURN(const auto entry,
                      FindFirstRecord(post_office, {mailbox, kMessagesByFolder}, {}));
  return entry.has_value();
}

ApiError DeleteMailbox(PostOffice& post_office, StoreFileId mailbox, RecordId owner) {
  // A damaged entry could name any file of the post office.
  if (!mailbox.is_user_mailbox()) return ApiError::kFailed;

  std::set<MessageNumber> messages;
  Status outcome = CollectMessages(post_office.store(), mailbox, messages);
  for (const MessageNumber message : messages) {
    const Status released = ReleaseEveryHold(post_office, message, owner);
    // A failed collection does not stop the releases of the messages found so far, but the first
    // failure is kept and later decides that the files stay.
    outcome = FirstFailure(outcome, released);
    // Each further message would wait as long again.
    if (released == Status::kLockTimeout) break;
  }
  while (IsOk(CloseStoreFile(post_office.store(), mailbox))) continue;
  // A mailbox whose holds are not all given back stays, so that they are not lost with it.
  if (!IsOk(outcome)) return MapStatusToApiError(outcome);
  return MapStatusToApiError(RemoveStoreFiles(post_office, mailbox));
}

}  // namespace ko

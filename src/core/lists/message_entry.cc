/*
 * Files a message in a folder of an owner's mailbox, and posts a message to a board.
 * StartMessageEntry finds the mailbox through the directory, locks it, writes the entry and the
 * folder's totals in one change, and hands the commit to the workers. FilingInFlight carries that
 * commit until Finish waits for it and then mirrors the totals where the folder asks for it.
 * AddMessageEntry does both steps at once. PostMessageToBoard first notes the board and the holder
 * in the message index, and files only afterwards, because an owner must hold a message before an
 * entry names it.
 */
#include "core/lists/message_entry.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "core/lists/folder_containers.h"
#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "core/values/message_flags.h"
#include "platform/sync_workers.h"
#include "postoffice/bodies/message_records.h"
#include "postoffice/post_office.h"
#include "store/io/file_spec.h"
#include "store/records/containers.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

// What has to outlive the lock: the sequence number and the totals are used again once the commit
// has succeeded. The totals are set only for a folder with kMirroredFolderFlag.
struct EnteredMessage {
  RecordId entry = 0;
  uint32_t sequence = 0;
  std::optional<FolderTotals> totals_to_mirror;
};

// The status bits are not among these fields; EnterMessage passes them as the record's user flags.
// The optional fields are left out rather than stored as empty or 0.
FieldList EntryFields(RecordId folder, uint32_t sequence, const MessageEntryFields& message) {
  FieldList fields = {{FieldTag::kParent, folder},
                      {FieldTag::kSequenceNumber, sequence},
                      {FieldTag::kMessageNumber, message.message_number},
                      {FieldTag::kRangeLength, message.size},
                      {FieldTag::kUniqueId, message.post_office_unique_id},
                      {FieldTag::kMessageUniqueId, message.unique_id}};
  if (!message.conversation_id.empty()) {
    fields.push_back({FieldTag::kConversationFormat, message.conversation_format});
    fields.push_back({FieldTag::kConversationId, message.conversation_id});
  }
  if (message.origin_folder != 0) {
    fields.push_back({FieldTag::kOriginFolder, message.origin_folder});
  }
  return fields;
}

// The work under the mailbox's lock.
ApiResult<EnteredMessage> EnterMessage(PostOfficeHandle& post_office, RecordReference folder,
                                       const MessageEntryFields& message) {
  EnteredMessage entered;
  KO_ASSIGN_OR_RETURN(auto folder_record, OpenFolderRecord(post_office, folder));
  KO_ASSIGN_OR_RETURN(const uint32_t last_sequence,
                      ReadNumberField(folder_record, FieldTag::kLastSequenceNumber));
  // A folder whose last number is 41 gives this entry 42, and the totals' update below stores 42
  // as the new last number. Reading and writing happen under the same lock, so two filings cannot
  // draw the same number.
  entered.sequence = last_sequence + 1;

  const uint32_t status = ConvertApiFlags(message.flags) | StatusOfExtraFlags(message.extra_flags);
  const Counted counted =
      (status & kMessageStatusRead) != 0 ? Counted::kAsRead : Counted::kAsUnread;
  // The totals change before the entry exists. Both belong to the change the caller has begun, so
  // a failure further down leaves neither behind.
  KO_RETURN_IF_ERROR(AdjustFolderTotals(post_office, folder_record, 1, message.size, counted,
                                        {{FieldTag::kLastSequenceNumber, entered.sequence}}));
  if ((folder_record.flags() & kMirroredFolderFlag) != 0) {
    // Read after the adjustment, so that the mirror is given totals which count this message.
    KO_ASSIGN_OR_RETURN(entered.totals_to_mirror, ReadFolderTotals(folder_record));
  }

  const FieldList fields = EntryFields(folder.id, entered.sequence, message);
  // One slot more than there are fields: six fixed ones, two for a conversation and one for an
  // origin make nine fields and ten slots.
  const auto slots = static_cast<uint32_t>(fields.size() + 1);
  KO_ASSIGN_OR_RETURN(auto entry, CreateRecord(post_office, folder.file, RecordType::kMessageEntry,
                                               fields, {.slots = slots, .user_flags = status}));
  // This commits the record only. The file's change is committed later, through StartCommit.
  KO_RETURN_IF_ERROR(entry.Commit());
  entered.entry = entry.id();
  return entered;
}

// The owner's mailbox and the generation where its open starts looking, as this handle last saw
// the directory.
ApiResult<FileSpec> MailboxOf(PostOfficeHandle& post_office, RecordId owner) {
  KO_ASSIGN_OR_RETURN(const auto owner_entry, OpenRecord(post_office, {kDirectoryFile, owner}));
  if (owner_entry.is_deleted()) return ApiError::kFailed;
  // An absent kMailbox reads as 0 here, since it is one of the fields with a default, so the check
  // of the id below decides about it and not a failed read.
  KO_ASSIGN_OR_RETURN(const uint32_t mailbox_id, ReadNumberField(owner_entry, FieldTag::kMailbox));
  const StoreFileId mailbox(mailbox_id);
  if (!mailbox.is_user_mailbox()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const uint32_t generation,
                      owner_entry.NumberOr(FieldTag::kMailboxGeneration, 0));
  return FileSpec{mailbox, GenerationOnRecord(generation)};
}

// An owner gives up a mailbox under its lock, which he keeps until the directory no longer names
// it. So once the lock is ours, the directory as it is now tells whether the mailbox still has its
// owner, or is going with all that it holds.
ApiError CheckStillOwned(PostOfficeHandle& post_office, RecordId owner, StoreFileId mailbox) {
  // MailboxOf goes by the directory as the handle last saw it. Without the refresh it would only
  // repeat the answer found before the lock was taken.
  KO_RETURN_IF_ERROR(RefreshStoreFile(post_office, kDirectoryFile));
  KO_ASSIGN_OR_RETURN(const FileSpec owned, MailboxOf(post_office, owner));
  // Only the file id is compared; a generation that has changed meanwhile is no failure.
  return owned.id == mailbox ? ApiError::kOk : ApiError::kFailed;
}

// The entry made in the owner's mailbox, which is still locked.
struct EnteredUnderLock {
  StoreFileReference mailbox;  // first, so that it goes after the change
  StoreChange change;
  EnteredMessage entered;
};

// The mailbox must be looked up before it can be locked, so that first answer may be out of date
// by the time the lock is granted. CheckStillOwned therefore comes after Begin and before anything
// is written. On a failure the locals go in reverse order, the change before the mailbox
// reference.
ApiResult<EnteredUnderLock> EnterUnderLock(PostOfficeHandle& post_office, RecordId owner,
                                           RecordId folder, const MessageEntryFields& message) {
  KO_ASSIGN_OR_RETURN(const FileSpec mailbox, MailboxOf(post_office, owner));
  KO_ASSIGN_OR_RETURN(auto open_mailbox,
                      StoreFileReference::OpenForOneChange(post_office, mailbox));
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, mailbox.id));
  KO_RETURN_IF_ERROR(CheckStillOwned(post_office, owner, mailbox.id));
  KO_ASSIGN_OR_RETURN(EnteredMessage entered,
                      EnterMessage(post_office, {mailbox.id, folder}, message));
  return EnteredUnderLock{std::move(open_mailbox), std::move(change), entered};
}

// A message can carry the same tag several times, once for each board or holder, so all its
// numbers are searched.
ApiResult<bool> HasValue(const RecordCursor& record, FieldTag tag, uint32_t value) {
  KO_ASSIGN_OR_RETURN(const auto values, record.Numbers(tag));
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Size and both unique ids must be in the message's record, or the filing fails. The conversation
// may be missing and then reads as format 0 with an empty id, which EntryFields leaves out. Flags
// and origin keep their zeros.
ApiResult<MessageEntryFields> EntryFieldsOf(const RecordCursor& message, uint32_t number) {
  MessageEntryFields fields = {.message_number = number};
  KO_ASSIGN_OR_RETURN(fields.size, message.Number(FieldTag::kRangeLength));
  KO_ASSIGN_OR_RETURN(fields.post_office_unique_id, message.Number(FieldTag::kUniqueId));
  KO_ASSIGN_OR_RETURN(fields.unique_id, message.Number(FieldTag::kMessageUniqueId));
  KO_ASSIGN_OR_RETURN(fields.conversation_format,
                      message.NumberOr(FieldTag::kConversationFormat, 0));
  KO_ASSIGN_OR_RETURN(const auto conversation, IfPresent(message.Data(FieldTag::kConversationId)));
  fields.conversation_id = conversation.value_or(Bytes());
  return fields;
}

// Notes the board and makes `holder` hold the message, under one lock so that only one of several
// posters is left with the filing. Answers what that one has to file.
ApiResult<std::optional<MessageEntryFields>> NotePosting(PostOffice& post_office, RecordId board,
                                                         uint32_t number, RecordId holder) {
  std::optional<MessageEntryFields> to_file;
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office.store(), kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(auto message, FindMessageRecord(post_office, number));
  KO_ASSIGN_OR_RETURN(const bool posted, HasValue(message, FieldTag::kPostedBoard, board));
  KO_ASSIGN_OR_RETURN(const bool held, HasValue(message, FieldTag::kHolder, holder));
  // Of two posters to the same board, the second gets the lock after the first has committed,
  // finds the board noted and has nothing to file. If another board brought the message here
  // earlier, the holder is found instead: the new board is noted, but no second entry is made.
  if (!posted) {
    KO_RETURN_IF_ERROR(message.Append(FieldTag::kPostedBoard, board));
    KO_RETURN_IF_ERROR(message.Commit());
  }
  if (!posted && !held) {
    KO_ASSIGN_OR_RETURN(to_file, EntryFieldsOf(message, number));
    KO_RETURN_IF_ERROR(AddMessageHolders(post_office, number, std::array{holder}));
  }
  // The note and the holder become lasting together, before the caller files anything. A return
  // further up leaves the change uncommitted.
  KO_RETURN_IF_ERROR(change.Commit());
  return to_file;
}

}  // namespace

// The commit has already started, so the entry may reach the disk whatever happens next. Its id is
// provisional until Finish knows the outcome.
FilingInFlight::FilingInFlight(Session& session, RecordId owner, RecordId folder, RecordId entry,
                               Written written)
    : session_(&session),
      owner_(owner),
      folder_(folder),
      filing_{.entry = entry, .may_be_on_disk = true},
      written_(std::move(written)) {}

FilingInFlight::~FilingInFlight() { static_cast<void>(Finish()); }

Filing FilingInFlight::Finish() {
  // Nothing is pending after a filing that failed early, or once Finish has run, so the destructor
  // then merely gets the stored answer.
  if (!written_) return filing_;
  Written written = *std::move(written_);
  written_.reset();
  filing_.error = MapStatusToApiError(written.commit.Finish());
  written.mailbox = StoreFileReference();  // every commit is synced, so its close loses nothing
  if (filing_.error != ApiError::kOk) {
    // The id is withdrawn but may_be_on_disk stays true: a failed commit does not prove that
    // nothing was written.
    filing_.entry = 0;
  } else if (written.totals_to_mirror) {
    // The mailbox is committed by now, so a failure here takes nothing back, and the entry's id
    // stands beside the error.
    filing_.error =
        MirrorNewMessage(*session_, owner_, folder_, written.sequence, *written.totals_to_mirror);
  }
  return filing_;
}

FilingInFlight StartMessageEntry(Session& session, RecordId owner, RecordId folder,
                                 const MessageEntryFields& fields, SyncWorkers& workers) {
  ApiResult<EnteredUnderLock> entry =
      EnterUnderLock(session.GetPostOfficeHandle(), owner, folder, fields);
  // Nothing was committed, so may_be_on_disk keeps its default of false and the caller may take
  // the holder back.
  if (!entry.ok()) return FilingInFlight(Filing{.error = entry.status()});
  Result<CommitInFlight> commit = entry->change.StartCommit(workers);
  if (!commit.ok()) {
    return FilingInFlight(
        Filing{.error = MapStatusToApiError(commit.status()), .may_be_on_disk = true});
  }
  const EnteredMessage& entered = entry->entered;
  // The mailbox reference and the running commit move on into the filing, while the change object
  // stays in `entry` and ends with this function.
  return FilingInFlight(
      session, owner, folder, entered.entry,
      {std::move(entry->mailbox), *std::move(commit), entered.sequence, entered.totals_to_mirror});
}

Filing AddMessageEntry(Session& session, RecordId owner, RecordId folder,
                       const MessageEntryFields& fields) {
  // With 0 workers the sync is left to the calling thread. The pool is declared first, so it
  // outlives the filing that refers to its work.
  SyncWorkers this_thread(0);
  return StartMessageEntry(session, owner, folder, fields, this_thread).Finish();
}

Filing AddMessageToBoard(Session& session, MessageEntryFields fields) {
  // A poster's own flags and origin folder mean nothing in the shared inbox. The extra flags are
  // passed on as they came.
  fields.flags = 0;
  fields.origin_folder = 0;
  return AddMessageEntry(session, session.PostOfficeId(), kInboxFolder, fields);
}

ApiError PostMessageToBoard(Session& session, RecordId board, uint32_t message_number) {
  PostOffice& post_office = session.GetPostOffice();
  const RecordId holder = session.PostOfficeId();
  KO_ASSIGN_OR_RETURN(const auto to_file, NotePosting(post_office, board, message_number, holder));
  if (!to_file) return ApiError::kOk;
  const Filing filing = AddMessageToBoard(session, *to_file);
  // A holder without an entry would keep the text for ever. The filing's failure is the answer.
  if (!filing.may_be_on_disk) {
    // Reached only when the filing failed before its commit began. After a commit of doubtful
    // outcome an entry may exist, and the holder has to stay for it.
    IgnoreFailure(RemoveMessageHolder(post_office, message_number, holder));
  }
  return filing.error;
}

}  // namespace ko

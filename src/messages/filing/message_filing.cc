#include "messages/filing/message_filing.h"

#include <array>
#include <optional>
#include <utility>

#include "core/session/same_post_office.h"
#include "core/session/session.h"
#include "core/values/message_flags.h"
#include "messages/filing/message_deletion.h"
#include "messages/filing/read_marks.h"
#include "messages/filing/stored_entry.h"
#include "messages/message.h"
#include "postoffice/bodies/message_records.h"
#include "store/records/containers.h"

namespace ko {
namespace {

ApiError CheckIsSoundAndStored(Message& source) {
  KO_ASSIGN_OR_RETURN(const HeaderLocation location, source.GetHeaderLocation());
  if (location.number == 0 || location.number == HeaderLocation::kNowhere ||
      location.unique_id == 0) {
    return ApiError::kBadHeader;
  }
  KO_ASSIGN_OR_RETURN(const auto header, source.HeaderBuffer());
  return header->FixedPart().status();
}

// One filing, from the lock of the destination's mailbox on.
class EntryFiler {
 public:
  EntryFiler(Message& destination, Message& source, FilingMode mode)
      : destination_(destination), source_(source), mode_(mode) {}

  ApiError Run() {
    const ApiError error = ChangeMailbox();
    // If an entry may be on disk the hold stays: stranded space is better than lost mail.
    if (added_hold_ && !may_be_on_disk_) {
      IgnoreFailure(RemoveMessageHolder(PostOfficeOfHolds(), message_.message_number,
                                        destination_.OwnerEntryId()));
    }
    KO_RETURN_IF_ERROR(error);
    destination_.SetCachedCount(std::nullopt);
    const ApiError settled = SettleSource();
    // Last, since the two may be one list.
    return FirstFailure(settled, destination_.GoTo(entry_).status());
  }

 private:
  PostOffice& PostOfficeOfHolds() const { return destination_.GetSession().GetPostOffice(); }
  bool IsWithinMailbox() const { return source_.RecordClass() == destination_.RecordClass(); }

  ApiError ChangeMailbox() {
    PostOfficeHandle& post_office = destination_.GetPostOfficeHandle();
    KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, destination_.RecordClass()));
    KO_RETURN_IF_ERROR(ReadSource());
    KO_RETURN_IF_ERROR(ShareOrHold());
    const Filing filing = AddMessageEntry(destination_.GetSession(), destination_.OwnerEntryId(),
                                          destination_.GetFolderId(), message_);
    if (filing.entry == 0) return filing.error;
    entry_ = filing.entry;

    may_be_on_disk_ = true;
    // Two sessions have a lock each, and the source's would wait for this one.
    if (mode_ == FilingMode::kMove && IsWithinMailbox() &&
        &source_.GetSession() == &destination_.GetSession()) {
      KO_RETURN_IF_ERROR(change.Flush());
      KO_ASSIGN_OR_RETURN(deletion_,
                          EntryDeletion::Begin(post_office, source_.CurrentRecordReference()));
    }
    return MapStatusToApiError(change.Commit());
  }

  // As it is now: its list may not know yet what other sessions have done to it.
  ApiError ReadSource() {
    PostOfficeHandle& reader = (IsWithinMailbox() ? destination_ : source_).GetPostOfficeHandle();
    KO_RETURN_IF_ERROR(RefreshStoreFile(reader, source_.RecordClass()));
    KO_ASSIGN_OR_RETURN(const auto record,
                        OpenMessageEntry(reader, source_.CurrentRecordReference()));
    if (record.is_deleted()) return ApiError::kFailed;
    KO_ASSIGN_OR_RETURN(const StoredEntry entry, StoredEntry::Read(record));
    message_ = entry.message;
    if (message_.size == 0) return ApiError::kBadHeader;
    // A board's entry does not tell whether this user has read it.
    if (source_.GetType() == KO_OBJECT_BOARD_MESSAGE) {
      KO_ASSIGN_OR_RETURN(const uint32_t flags, source_.GetNumber(KO_ATTR_MESSAGE_FLAGS));
      message_.flags = static_cast<uint16_t>(flags);
    }
    marks_ = mode_ == FilingMode::kMove
                 ? CopyMarks::ForMove(message_.flags)
                 : CopyMarks::ForCopy(message_.flags, destination_.GetSession());
    message_.flags = marks_.flags();

    KO_ASSIGN_OR_RETURN(auto conversation, ReadConversationId(source_));
    if (conversation) {
      message_.conversation_format = static_cast<uint32_t>(conversation->format);
      message_.conversation_id = std::move(conversation->bytes);
    }
    return ApiError::kOk;
  }

  // A mailbox holds a message once, however many entries it has for it.
  ApiError ShareOrHold() {
    KO_ASSIGN_OR_RETURN(auto others, FindEntriesOfMessage(destination_.GetPostOfficeHandle(),
                                                          destination_.RecordClass(), message_));
    if (others.empty()) {
      KO_RETURN_IF_ERROR(AddMessageHolders(PostOfficeOfHolds(), message_.message_number,
                                           std::array{destination_.OwnerEntryId()}));
      added_hold_ = true;
      return ApiError::kOk;
    }
    message_.flags |= KO_MESSAGE_SHARED;
    for (RecordCursor& other : others) {
      KO_RETURN_IF_ERROR(ChangeEntryStatus(other, kMessageStatusShared, FlagChange::kSet));
    }
    return ApiError::kOk;
  }

  // After a move the receipt is the new entry's to send.
  ApiError SettleSource() {
    if (mode_ == FilingMode::kCopy) {
      marks_.SendReceiptIfDue(source_);
    } else if (deletion_) {
      deletion_->Finish(source_, PendingReceipt::kDrop);
    } else {
      return DeleteCurrent(source_, PendingReceipt::kDrop);
    }
    return ApiError::kOk;
  }

  Message& destination_;
  Message& source_;
  FilingMode mode_;

  MessageEntryFields message_;
  CopyMarks marks_;
  bool added_hold_ = false;
  bool may_be_on_disk_ = false;
  RecordId entry_ = 0;
  std::optional<EntryDeletion> deletion_;  // of the source, when that shared the lock
};

}  // namespace

ApiError FileMessage(Message& destination, Message& source, FilingMode mode) {
  if (source.GetType() == KO_OBJECT_ARCHIVE) {
    if (mode == FilingMode::kMove) return ApiError::kNotPermitted;
    return source.ReceiveFiledMessage(destination);
  }
  if (destination.GetFolderId() == 0) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const bool same_post_office,
                      IsSamePostOffice(destination.GetSession(), source.GetSession()));
  if (!same_post_office) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(CheckIsSoundAndStored(source));
  if (mode == FilingMode::kMove) KO_RETURN_IF_ERROR(CheckMayMove(source));
  return EntryFiler(destination, source, mode).Run();
}

ApiError CheckMayMove(Message& message) {
  KO_ASSIGN_OR_RETURN(const bool may, message.CanModify());
  return may ? ApiError::kOk : ApiError::kNotPermitted;
}

}  // namespace ko

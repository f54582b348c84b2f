/*
 * Changes the read marks on a message's entry, keeps the folder's unread totals in step, and sends
 * a receipt that the message asked for. Both marking calls look at the entry first and return
 * early if nothing would change; otherwise ChangeCurrentStatus opens it again within a StoreChange
 * and works from the flags it finds there. Those earlier flags decide whether a receipt goes out.
 * CopyMarks settles the flags of a copy before it is filed, and afterwards uses the same path for
 * the source's receipt.
 */
#include "messages/filing/read_marks.h"

#include "core/lists/folder_totals.h"
#include "core/session/session.h"
#include "core/values/message_flags.h"
#include "messages/filing/stored_entry.h"
#include "messages/message.h"
#include "messages/replies/receipt_message.h"

namespace ko {
namespace {

struct StatusChange {
  uint32_t set = 0;
  uint32_t clear = 0;
};

ApiResult<RecordCursor> OpenLiveEntry(Message& message) {
  KO_ASSIGN_OR_RETURN(RecordCursor entry, OpenMessageEntry(message.GetPostOfficeHandle(),
                                                           message.CurrentRecordReference()));
  if (entry.is_deleted()) return ApiError::kFailed;
  return entry;
}

// Must run after the flags have changed: an entry that now has the read flag takes one off the
// unread count, and one that has lost it adds one.
ApiError CountReadState(const RecordCursor& record) {
  KO_ASSIGN_OR_RETURN(const StoredEntry entry, StoredEntry::Read(record));
  return AdjustFolderTotals(record.post_office(), {record.reference().file, entry.folder},
                            entry.Has(KO_MESSAGE_READ) ? -1 : 1, entry.message.size,
                            Counted::kUnreadOnly);
}

// Keeps the folder's unread totals in step. Answers the status that the entry had under the lock.
ApiResult<uint32_t> ChangeCurrentStatus(Message& message, StatusChange bits) {
  KO_ASSIGN_OR_RETURN(auto change,
                      StoreChange::Begin(message.GetPostOfficeHandle(), message.RecordClass()));
  KO_ASSIGN_OR_RETURN(RecordCursor entry, OpenLiveEntry(message));
  const uint32_t before = entry.flags();
  KO_RETURN_IF_ERROR(ChangeEntryStatus(entry, bits.set, FlagChange::kSet));
  KO_RETURN_IF_ERROR(ChangeEntryStatus(entry, bits.clear, FlagChange::kClear));
  // Only a flip of the read bit touches the totals. A delegate's mark added to an entry that is
  // already read leaves them alone.
  if (((before ^ entry.flags()) & kMessageStatusRead) != 0) {
    KO_RETURN_IF_ERROR(CountReadState(entry));
  }
  KO_RETURN_IF_ERROR(change.Commit());
  return before;
}

// The request is off the disk before the receipt is sent, so there is never a second one.
ApiError ClearReceiptRequest(Message& message, uint32_t marks_to_set) {
  KO_ASSIGN_OR_RETURN(
      const uint32_t before,
      ChangeCurrentStatus(message, {.set = marks_to_set, .clear = kMessageStatusReceiptPending}));
  if ((before & kMessageStatusReceiptPending) != 0) SendReceipt(message);
  return ApiError::kOk;
}

uint32_t ReadMarksOf(const Session& session) {
  return kMessageStatusRead | (session.OpeningUserId() != 0 ? kMessageStatusReadByDelegate : 0);
}

}  // namespace

ApiError MarkEntryRead(Message& message) {
  const uint32_t marks = ReadMarksOf(message.GetSession());
  KO_ASSIGN_OR_RETURN(const RecordCursor entry, OpenLiveEntry(message));
  // Both marks must be present to stop here, so an entry that the owner has read still gains the
  // delegate's mark.
  if ((entry.flags() & marks) == marks) return ApiError::kOk;
  return ClearReceiptRequest(message, marks);
}

ApiError MarkEntryUnread(Message& message) {
  const uint32_t marks = ReadMarksOf(message.GetSession());
  KO_ASSIGN_OR_RETURN(const RecordCursor entry, OpenLiveEntry(message));
  if ((entry.flags() & marks) == 0) return ApiError::kOk;
  return ChangeCurrentStatus(message, {.clear = marks}).status();
}

CopyMarks CopyMarks::ForMove(uint16_t flags) {
  CopyMarks marks;
  marks.flags_ = flags & (KO_MESSAGE_READ | KO_MESSAGE_RECEIPT_PENDING | KO_MESSAGE_PRIORITY_1 |
                          KO_MESSAGE_PRIORITY_ABOVE_1);
  return marks;
}

// With automatic receipts off, the copy keeps its marks as in a move. With them on, an unread
// source with a pending request gives a copy that is read and has no request, and the receipt
// becomes due.
CopyMarks CopyMarks::ForCopy(uint16_t flags, Session& session) {
  if (session.preferences().auto_receipt == 0) return ForMove(flags);
  CopyMarks marks =
      ForMove(static_cast<uint16_t>((flags | KO_MESSAGE_READ) & ~KO_MESSAGE_RECEIPT_PENDING));
  marks.receipt_is_due_ = (flags & KO_MESSAGE_RECEIPT_PENDING) != 0;
  return marks;
}

// Passes no marks to set, so the source loses its request but stays read or unread as it was.
void CopyMarks::SendReceiptIfDue(Message& source) const {
  // The copy stands, and a request that stays is answered when the source is read.
  if (receipt_is_due_) IgnoreFailure(ClearReceiptRequest(source, 0));
}

}  // namespace ko

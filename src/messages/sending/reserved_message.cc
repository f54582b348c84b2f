/*
 * Takes one message record from its creation to its completion. `Reserve` has the store fill in a
 * cursor, and the later steps find the record and its range through that cursor alone. The text is
 * written through a separate stream, and completing the record is a store change of its own, so a
 * failure between the steps leaves a record that is not marked as complete.
 */
#include "messages/sending/reserved_message.h"

#include "core/session/session.h"
#include "core/streams/blob_stream.h"
#include "store/current_time.h"
#include "store/records/store_change.h"

namespace ko {

ApiResult<ReservedMessage> ReservedMessage::Reserve(Session& session, uint32_t text_length,
                                                    const FieldList& fields) {
  MessageTextCursor cursor = {.text_length = text_length, .text_kind = kOwnTextKind};
  KO_RETURN_IF_ERROR(CreateMessageRecord(session.GetPostOffice(), cursor, fields));
  return ReservedMessage(session, cursor);
}

ApiError ReservedMessage::WriteText(const std::function<ApiError(StreamBase&)>& write) {
  // Any read in between, even by a callback, would move the session's stream to another message.
  BlobStream stream(*session_);
  // The stream must know the range before the seek and the access that follow.
  stream.TextCursor() = cursor_;
  KO_RETURN_IF_ERROR(stream.Seek(cursor_.number, 0, SeekOrigin::kStart));
  KO_RETURN_IF_ERROR(stream.BeginAccess());
  KO_RETURN_IF_ERROR(write(stream));
  // A seek by 0 only tells the position. If the text was laid out with 640 bytes and the writer
  // stopped at 600, the call fails before `EndAccess`.
  KO_ASSIGN_OR_RETURN(const uint32_t written, stream.Seek(0, 0, SeekOrigin::kCurrent));
  if (written != cursor_.text_length) return ApiError::kFailed;
  return stream.EndAccess();
}

void ReservedMessage::GiveUp(HolderId holder) {
  // A hold that stays only strands the range, and the caller has a graver failure to answer.
  IgnoreFailure(RemoveMessageHolder(session_->GetPostOffice(), cursor_.number, holder));
}

ApiError ReservedMessage::Complete() {
  PostOfficeHandle& post_office = session_->GetPostOfficeHandle();
  // Begun before the record is opened, so that the deleted check and the update belong to one
  // change.
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(auto record, OpenRecord(post_office, {kMessageIndexFile, cursor_.record}));
  if (record.is_deleted()) return ApiError::kOk;
  const Db6Time now = CurrentDateAndTime();
  KO_RETURN_IF_ERROR(record.ChangeFlags(kMessageCompleteFlags, FlagChange::kSet));
  KO_RETURN_IF_ERROR(
      record.SetAll({{FieldTag::kMessageDate, now.date}, {FieldTag::kMessageTime, now.time}}));
  // The record goes into the change first, and the change is then committed as a whole.
  KO_RETURN_IF_ERROR(record.Commit());
  return MapStatusToApiError(change.Commit());
}

}  // namespace ko

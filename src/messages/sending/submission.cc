#include "messages/sending/submission.h"

#include <string>
#include <utility>

#include "core/progress.h"
#include "core/session/session.h"
#include "core/values/packed_date.h"
#include "ko/message_attributes.h"
#include "messages/header_items.h"
#include "messages/message.h"
#include "messages/sending/delivery.h"
#include "messages/sending/outgoing_text.h"
#include "messages/sending/reserved_message.h"
#include "store/io/statistics.h"

namespace ko {
namespace {

void StampDateTime(RecordBuffer& record) {
  const PackedDateTime now = PackedDateTime::Now();
  record.fixed().date = now.date.Packed();
  record.fixed().time = now.time.Packed();
}

// A header that is too full for one of these items goes without: the mail matters more.
void StampHeaderItems(RecordBuffer& record, UnsentMark unsent, std::string sender_program) {
  const uint32_t flags = record.Number(FieldType::kFlagsWord);
  const bool is_unsent = (flags & KO_HEADER_UNSENT) != 0;
  if (unsent == (is_unsent ? UnsentMark::kClear : UnsentMark::kSet)) {
    IgnoreFailure(SetHeaderItem(record, FieldType::kFlagsWord,
                                NumberData(FieldType::kFlagsWord, flags ^ KO_HEADER_UNSENT)));
  }
  IgnoreFailure(
      record.ReplaceFields(kNoField, FieldType::kSenderProgram, std::move(sender_program)));
  if (!ConversationId::Of(record)) {
    IgnoreFailure(
        record.ReplaceFields(kNoField, FieldType::kConversationId, ConversationId::New().Data()));
  }
}

// A new message keeps its stamps, for its next submission too. A stored one stays as it is stored.
ApiResult<OutgoingText> LayOutMessage(Message& message, const Submission& submission) {
  KO_ASSIGN_OR_RETURN(std::string program, message.GetSession().GetText(KO_ATTR_SENDER_PROGRAM));
  KO_ASSIGN_OR_RETURN(auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(RecordBuffer* const own, header->Record());
  RecordBuffer record = *own;
  if (!message.send_settings().keeps_date) StampDateTime(record);
  StampHeaderItems(record, submission.unsent, std::move(program));
  if (!header->IsStored()) {
    *own = record;
    message.send_settings().keeps_date = true;
  }
  return OutgoingText::LayOut(std::move(header), std::move(record), submission.nodes.size());
}

uint16_t SubmissionTask(const Message& message, const RecordBuffer& record) {
  if ((record.Number(FieldType::kFlagsWord) & KO_HEADER_UNSENT) != 0) return KO_TASK_SUBMIT_MARKED;
  return message.GetType() == KO_OBJECT_ARCHIVE ? KO_TASK_ARCHIVE_TRANSFER : KO_TASK_SUBMIT;
}

Parcel MakeParcel(const Submission& submission, const OutgoingText& text,
                  const ReservedMessage& stored, uint32_t post_office_unique_id) {
  const RecordBuffer& record = text.record();
  std::optional<ConversationId> conversation = ConversationId::Of(record);
  // Without an id the threaded list would not show the entry.
  if (!conversation) conversation = ConversationId::New();
  return {.fields = {.message_number = stored.number(),
                     .size = stored.size(),
                     .post_office_unique_id = post_office_unique_id,
                     .unique_id = stored.unique_id(),
                     .conversation_format = static_cast<uint32_t>(conversation->format),
                     .conversation_id = std::move(conversation->bytes),
                     .origin_folder = submission.origin_folder,
                     .extra_flags = submission.extra_flags},
          .text_length = text.length(),
          .priority = record.Number(FieldType::kPriority),
          .receipt_requested = record.FindField(FieldType::kReceiptRequested) != nullptr,
          .unread_in_folders = submission.unread_in_folders};
}

}  // namespace

ApiError Submit(Message& message, const Submission& submission) {
  Session& session = message.GetSession();
  const SteadyTime began = SteadyNow();
  KO_ASSIGN_OR_RETURN(const uint32_t post_office_id, session.PostOfficeUniqueId());
  KO_ASSIGN_OR_RETURN(Delivery delivery, Delivery::Plan(session, submission.nodes));
  KO_ASSIGN_OR_RETURN(OutgoingText text, LayOutMessage(message, submission));

  // Only from here on may the application get control: what is stored has been settled.
  ProgressReport progress(session, SubmissionTask(message, text.record()), &message);
  for (size_t step = 0; step <= text.piece_count(); ++step) progress.Step(0);

  KO_ASSIGN_OR_RETURN(ReservedMessage stored,
                      ReservedMessage::Reserve(session, text.length(), delivery.HolderFields()));
  const ApiError written = stored.WriteText([&](StreamBase& stream) -> ApiError {
    KO_RETURN_IF_ERROR(text.SetIdentity(post_office_id, stored.unique_id()));
    return text.WriteText(stream, progress, &message);
  });
  if (!IsOk(written)) {
    delivery.ReleaseUnfiled(stored);
    return written;
  }
  CountTimeAndSquare(session.GetPostOfficeHandle(), StatisticId::kSubmitTime,
                     MillisecondsSince(began));

  const ApiError delivered =
      delivery.Deliver(MakeParcel(submission, text, stored, post_office_id), progress);
  delivery.ReleaseUnfiled(stored);
  if (delivery.filed_copy() != 0) message.send_settings().filed_copy = delivery.filed_copy();

  const ApiError completed = stored.Complete();
  if (IsOk(completed)) delivery.CountTraffic(stored.size());
  return FirstFailure(delivered, completed);
}

}  // namespace ko

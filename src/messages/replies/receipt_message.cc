#include "messages/replies/receipt_message.h"

#include <string>
#include <string_view>

#include "core/progress.h"
#include "core/session/session.h"
#include "core/values/packed_date.h"
#include "ko/message_attributes.h"
#include "messages/header_items.h"
#include "messages/items/item.h"
#include "messages/items/item_entry_list.h"
#include "messages/replies/reply_message.h"
#include "messages/sending/send.h"

namespace ko {
namespace {

ApiError SetReceiptSubject(Message& receipt, const HeaderFixedPart& source) {
  constexpr std::string_view kPlaceOfDate = "%s";
  const PackedDateTime sent = {PackedDate(source.date), PackedTime(source.time)};
  std::string subject(LoadStringA(StringId::kReceiptSubject));
  subject.replace(subject.find(kPlaceOfDate), kPlaceOfDate.size(), sent.Format());
  KO_RETURN_IF_ERROR(receipt.SetAttribute(KO_ATTR_SUBJECT, subject.substr(0, kMaxSubjectLength)));
  return receipt.SetAttribute(KO_ATTR_SUBJECT_CODE_PAGE, ProcessCodePage());
}

// One line with the source's subject, in the code page that it has there.
ApiError AddReceiptText(const std::shared_ptr<MessageHeader>& receipt, const RecordBuffer& source) {
  const auto code_page = static_cast<uint16_t>(source.Number(FieldType::kSubjectCodePage));
  const TextConverter texts = receipt->session().Text();
  KO_ASSIGN_OR_RETURN(std::string line,
                      texts.LoadStringInCodePage(StringId::kReplyPrefix, code_page));
  KO_ASSIGN_OR_RETURN(const std::string colon,
                      texts.LoadStringInCodePage(StringId::kColon, code_page));
  line += colon;
  if (const TaggedField* subject = source.FindField(FieldType::kSubject)) line += subject->Text();
  line += "\r\n";

  KO_ASSIGN_OR_RETURN(const auto items, ItemEntryList::Open(receipt));
  KO_RETURN_IF_ERROR(items->Create({}));
  if (code_page != 0) KO_RETURN_IF_ERROR(items->SetAttribute(KO_ATTR_ITEM_CODE_PAGE, code_page));
  KO_ASSIGN_OR_RETURN(const ItemList item, items->CurrentItem());
  return WriteItemContent(item, KO_FORMAT_TEXT, AsBytes(line));
}

// The request comes back under the type that marks a receipt.
ApiError ReturnReceiptRequest(MessageHeader& receipt, const RecordBuffer& source) {
  const TaggedField* const request = source.FindField(FieldType::kReceiptRequested);
  if (request == nullptr) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, receipt.Record());
  const FieldId place = record->NextField(record->FindFieldId(FieldType::kSubject));
  return record->InsertFieldAt(place, FieldType::kFlag1, request->data).status();
}

ApiError SubmitReceipt(Message& message) {
  Session& session = message.GetSession();
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  const ProgressReport progress(session, KO_TASK_MESSAGE, &message);
  KO_ASSIGN_OR_RETURN(const auto receipt, ReceiptMessage::Open(header));
  return session.IsMobileSession() ? StoreToOutbox(*receipt) : Send(*receipt);
}

}  // namespace

ApiResult<std::unique_ptr<ReceiptMessage>> ReceiptMessage::Open(
    const std::shared_ptr<MessageHeader>& source) {
  std::unique_ptr<ReceiptMessage> receipt(new ReceiptMessage(source->session()));
  KO_RETURN_IF_ERROR(receipt->InitNew());
  KO_ASSIGN_OR_RETURN(const auto header, receipt->HeaderBuffer());
  KO_RETURN_IF_ERROR(AddressToSender(header, source));
  KO_ASSIGN_OR_RETURN(const RecordBuffer* const record, source->Record());
  KO_RETURN_IF_ERROR(SetReceiptSubject(*receipt, record->fixed()));
  KO_RETURN_IF_ERROR(AddReceiptText(header, *record));
  KO_RETURN_IF_ERROR(ReturnReceiptRequest(*header, *record));
  return receipt;
}

void SendReceipt(Message& message) { IgnoreFailure(SubmitReceipt(message)); }

}  // namespace ko

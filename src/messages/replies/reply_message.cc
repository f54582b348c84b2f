/*
 * Builds a message that answers another, either as a whole or part by part. `Open` starts the
 * reply from the source with `InitFrom`, then sets subject and sender through the same private
 * methods that `Create` calls one at a time, by position, on a message from `OpenNew`. Names pass
 * between two header buffers, the source's and the reply's own, each opened as a recipient list.
 */
#include "messages/replies/reply_message.h"

#include <string>
#include <utility>

#include "core/session/forced_code_page.h"
#include "ko/message_attributes.h"
#include "ko/message_calls.h"
#include "messages/filing/message_creation.h"
#include "messages/recipients/directory_route.h"
#include "messages/recipients/recipient_entry_list.h"
#include "messages/replies/reply_subject.h"

namespace ko {
namespace {

ApiResult<std::unique_ptr<RecipientEntryList>> OpenNamesOf(std::shared_ptr<MessageHeader> header) {
  return RecipientEntryList::Open(std::move(header), TypeSet(KO_RECIPIENTS_WITH_MENTIONS));
}

// Whether the current name of the list is that of the session's user.
ApiResult<bool> NamesUserOf(Session& session, const RecipientEntryList& names) {
  // The name is looked up and the entries are compared, so any spelling that leads to the user's
  // entry counts. An entry of 0 is no match, even in a session whose own entry id is 0.
  KO_ASSIGN_OR_RETURN(const std::string name,
                      names.Text().GetFieldText(*names.SeekCurrent(), session.CodePage()));
  KO_ASSIGN_OR_RETURN(List* const directory, session.DirectoryHandle());
  KO_ASSIGN_OR_RETURN(const RecordId entry, LookUpName(*directory, name));
  return entry != 0 && entry == session.UserEntryId();
}

}  // namespace

ApiError AddressToSender(std::shared_ptr<MessageHeader> message,
                         std::shared_ptr<MessageHeader> source) {
  // Narrowed to the sender field, so that the recipients of `source` stay out of the reply.
  KO_ASSIGN_OR_RETURN(const auto sender,
                      RecipientEntryList::Open(std::move(source), FieldType::kSender));
  KO_ASSIGN_OR_RETURN(const auto recipients, OpenNamesOf(std::move(message)));
  return recipients->Add(*sender, KO_RECIPIENT_TO);
}

ApiResult<std::unique_ptr<ReplyMessage>> ReplyMessage::Open(Message& source) {
  std::unique_ptr<ReplyMessage> reply(new ReplyMessage(source.GetSession()));
  // Without this base there is no reply to hand out, so its failure ends the call, unlike those of
  // the two steps below.
  KO_RETURN_IF_ERROR(reply->InitFrom(source, OriginalLink::kNone));
  // The user sees what is missing, and can supply it.
  IgnoreFailure(reply->SetReplySubject(source));
  IgnoreFailure(reply->AddSender(source));
  return reply;
}

ApiResult<std::unique_ptr<ReplyMessage>> ReplyMessage::OpenNew(Session& session) {
  std::unique_ptr<ReplyMessage> reply(new ReplyMessage(session));
  KO_RETURN_IF_ERROR(reply->InitNew());
  return reply;
}

ApiError ReplyMessage::Create(const NewItem& item) {
  // The cast gives null for a missing source and for one that is no message. Both go to the base
  // class, as do an archive and any other position.
  auto* const source = dynamic_cast<Message*>(item.source);
  if (source != nullptr && source->GetType() != KO_OBJECT_ARCHIVE) {
    if (item.position == KO_REPLY_TO_SENDER) return AddSender(*source);
    if (item.position == KO_REPLY_TO_ALL) return AddOtherRecipients(*source);
    if (item.position == KO_REPLY_SUBJECT) return ContinueConversation(*source);
  }
  return Message::Create(item);
}

ApiError ReplyMessage::AddSender(Message& source) {
  KO_ASSIGN_OR_RETURN(auto own, HeaderBuffer());
  KO_ASSIGN_OR_RETURN(auto answered, source.HeaderBuffer());
  return AddressToSender(std::move(own), std::move(answered));
}

ApiError ReplyMessage::AddOtherRecipients(Message& source) {
  KO_ASSIGN_OR_RETURN(auto own, HeaderBuffer());
  KO_ASSIGN_OR_RETURN(auto answered, source.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const auto to, OpenNamesOf(std::move(own)));
  KO_ASSIGN_OR_RETURN(const auto from, OpenNamesOf(std::move(answered)));
  const ForcedCodePage forced(GetSession());
  return from->ForEachItem([&]() -> ApiError {
    KO_ASSIGN_OR_RETURN(const bool is_user, NamesUserOf(GetSession(), *from));
    if (is_user) return ApiError::kOk;
    const ApiError error = CopyCurrentRecipient(*from, *to);
    // A name that is unknown or already listed is passed over, so that it does not fail the whole
    // reply. Other errors go back to the loop.
    return error == ApiError::kNoSuchUser || error == ApiError::kDuplicate ? ApiError::kOk : error;
  });
}

ApiError ReplyMessage::ContinueConversation(Message& source) {
  // The conversation comes first: if joining it fails, the subject is not touched.
  KO_RETURN_IF_ERROR(JoinConversationIfAny(*this, source));
  return SetReplySubject(source);
}

ApiError ReplyMessage::SetReplySubject(Message& source) {
  KO_ASSIGN_OR_RETURN(const auto header, source.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const TaggedField* const subject, header->FindField(FieldType::kSubject));
  // With no subject in the source, the reply keeps its own subject and code page, and the call
  // succeeds.
  if (subject == nullptr) return ApiError::kOk;
  KO_RETURN_IF_ERROR(SetAttribute(KO_ATTR_SUBJECT, ReplySubjectFor(subject->Text())));
  KO_ASSIGN_OR_RETURN(const TaggedField* const code_page,
                      header->FindField(FieldType::kSubjectCodePage));
  if (code_page == nullptr) return ApiError::kOk;
  return SetAttribute(KO_ATTR_SUBJECT_CODE_PAGE, code_page->Number());
}

}  // namespace ko

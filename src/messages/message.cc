#include "messages/message.h"

#include <array>
#include <utility>

#include "core/session/session.h"
#include "core/values/message_flags.h"
#include "ko/message_attributes.h"
#include "ko/message_calls.h"
#include "messages/filing/message_creation.h"
#include "messages/filing/message_deletion.h"
#include "messages/filing/read_marks.h"
#include "messages/header_items.h"

namespace ko {
namespace {

MessageFolder OwnFolder(const Session& session, RecordId folder, ObjectType container_kind) {
  return {session.MailboxFileId(), session.UserEntryId(), folder, container_kind, folder};
}

}  // namespace

ApiResult<std::unique_ptr<Message>> Message::OpenNew(Session& session) {
  std::unique_ptr<Message> message(new Message(session, KO_OBJECT_MESSAGE));
  KO_RETURN_IF_ERROR(message->InitNew());
  return message;
}

ApiResult<std::unique_ptr<Message>> Message::OpenFrom(Message& source) {
  std::unique_ptr<Message> message(new Message(source.GetSession(), KO_OBJECT_MESSAGE));
  KO_RETURN_IF_ERROR(message->InitFrom(source, OriginalLink::kNone));
  return message;
}

ApiResult<std::unique_ptr<Message>> Message::Open(List& folders,
                                                  const MessageSelection& selection) {
  // A list from before a logout must not lead the next user into that mailbox.
  if (folders.RecordClass() != folders.GetSession().MailboxFileId()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(auto list, OpenFolder(folders.GetSession(), folders.Current(), selection));
  list->SetContainerKind(folders.GetType());
  return list;
}

ApiResult<std::unique_ptr<Message>> Message::OpenFolder(Session& session, RecordId folder,
                                                        const MessageSelection& selection) {
  std::unique_ptr<Message> list(new Message(session, KO_OBJECT_MESSAGE));
  KO_RETURN_IF_ERROR(list->InitList(OwnFolder(session, folder, KO_OBJECT_FOLDERS), selection));
  return list;
}

ApiResult<std::unique_ptr<Message>> Message::OpenById(Session& session, RecordId entry) {
  std::unique_ptr<Message> list(new Message(session, KO_OBJECT_MESSAGE));
  KO_RETURN_IF_ERROR(list->InitById(OwnFolder(session, 0, KO_OBJECT_FOLDERS), entry));
  return list;
}

ApiError Message::InitNew() { return StartComposing(GetSession().CodePage()); }

ApiError Message::InitFrom(Message& source, OriginalLink link) {
  KO_ASSIGN_OR_RETURN(auto source_header, source.HeaderBuffer());
  KO_RETURN_IF_ERROR(source_header->FixedPart());
  KO_RETURN_IF_ERROR(StartComposing(source_header->CodePage()));
  folder_.container_kind = source.GetType();
  if (link == OriginalLink::kLinked) {
    header_->SetOriginalHeader(std::move(source_header));
    send_settings_.conversation_format = ConversationFormat::kForward;
  }
  KO_RETURN_IF_ERROR(JoinConversationIfAny(*this, source));
  return Message::Create({.source = &source, .position = KO_PART_ITEMS});
}

ApiError Message::StartComposing(uint16_t code_page) {
  is_being_composed_ = true;
  header_ = std::make_shared<MessageHeader>(GetSession());
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header_->Record());
  KO_RETURN_IF_ERROR(SetDefaultHeaderItems(GetSession(), *record, code_page));
  send_settings_.first_sender = record->FindField(FieldType::kSender)->data;
  send_settings_.first_sender_entry = GetSession().UserEntryId();
  return ApiError::kOk;
}

ApiError Message::InitList(const MessageFolder& folder, const MessageSelection& selection) {
  folder_ = folder;
  KO_RETURN_IF_ERROR(AttachMailbox(folder.mailbox));
  if (folder.folder == 0) return ApiError::kOk;

  RecordQuery query = {.index = selection.threaded ? kMessagesByConversation : kMessagesByFolder,
                       .filter = selection.filter};
  if (!selection.threaded && folder.folder != kRootFolder) {
    query.prefix = KeyStartsWith({folder.folder});
    shows_whole_folder_ = selection.filter.empty();
  }
  return Init(query);
}

ApiError Message::InitById(const MessageFolder& folder, RecordId entry) {
  folder_ = folder;
  KO_RETURN_IF_ERROR(AttachMailbox(folder.mailbox));
  SetCurrent(entry);
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenCurrentRecord());
  if (record.type() != RecordType::kMessageEntry) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(folder_.folder, record.Number(FieldTag::kParent));
  shows_whole_folder_ = true;
  return ApiError::kOk;
}

ApiError Message::AttachMailbox(StoreFileId mailbox) {
  if (!mailbox.is_user_mailbox()) return ApiError::kFailed;
  // The user's own is the session's to keep open, and to close at the logout.
  if (mailbox != GetSession().MailboxFileId()) {
    KO_ASSIGN_OR_RETURN(foreign_mailbox_, StoreFileReference::Open(GetPostOfficeHandle(), mailbox));
  }
  SetRecordClass(mailbox);
  return Invalidate(mailbox);
}

ApiResult<ItemId> Message::Move(Movement movement) {
  if (folder_.folder == 0) return kNoItem;
  KO_ASSIGN_OR_RETURN(const ItemId item, RecordList::Move(movement));
  if (item != kNoItem) ForgetHeader();
  return item;
}

ApiResult<ItemId> Message::GoTo(ItemId item) {
  return folder_.folder == 0 ? kNoItem : SetCurrent(item);
}

ApiResult<ItemId> Message::Match(AttributeId id, const AttributeInput& value, MatchFlags flags) {
  if (folder_.folder == 0) return kNoItem;
  return RecordList::Match(id, value, flags);
}

ApiError Message::ErrorAtEnd() const {
  return folder_.folder == 0 ? ApiError::kOk : RecordList::ErrorAtEnd();
}

ApiResult<uint32_t> Message::Count() {
  if (folder_.folder == 0) return 0U;
  if (shows_whole_folder_ && folder_.folder != kOutboxFolder) {
    const auto total = ReadRecordNumber(GetPostOfficeHandle(), {RecordClass(), folder_.folder},
                                        FieldTag::kMessageCount);
    if (total.value_or(0) != 0) return total;
  }
  return RecordList::Count();
}

ApiResult<std::shared_ptr<MessageHeader>> Message::HeaderBuffer() {
  if (is_being_composed_) return header_;
  if (Current() == kNoItem) return ApiError::kFailed;
  if (header_item_ != Current()) {
    KO_ASSIGN_OR_RETURN(header_, LoadCurrent());
    header_->context() = {.entry = Current(), .owner = folder_.owner};
    header_item_ = Current();
    send_settings_.keeps_date = false;
  }
  return header_;
}

void Message::ForgetHeader() {
  header_ = nullptr;
  header_item_ = kNoItem;
}

ApiResult<std::shared_ptr<MessageHeader>> Message::LoadCurrent() {
  KO_ASSIGN_OR_RETURN(const HeaderLocation location, GetHeaderLocation());
  if (location.number == 0 || location.number == HeaderLocation::kNowhere) return ApiError::kFailed;
  return std::make_shared<MessageHeader>(
      MessageSource(GetSession(), location.number, location.unique_id));
}

ApiResult<HeaderLocation> Message::GetHeaderLocation() {
  HeaderLocation location;
  if (!IsInFolder()) return location;
  KO_ASSIGN_OR_RETURN(const RecordCursor entry, OpenCurrentRecord());
  constexpr std::array kTags = {FieldTag::kMessageNumber, FieldTag::kMessageUniqueId};
  std::array<uint32_t, kTags.size()> values = {location.number, 0};
  if (const Status read = entry.FirstNumbers(kTags, values); read != Status::kFieldAbsent) {
    KO_RETURN_IF_ERROR(read);
  }
  location.number = values[0];
  location.unique_id = values[1];
  return location;
}

ApiResult<uint16_t> Message::GetFlags() {
  KO_ASSIGN_OR_RETURN(const RecordCursor entry, OpenCurrentRecord());
  return ConvertStoredFlags(entry.flags());
}

uint16_t Message::GetCodePage() {
  const auto header = HeaderBuffer();
  return header.ok() ? (*header)->CodePage() : kSessionCodePage;
}

ApiError Message::Create(const NewItem& item) { return CreateFromMessage(*this, item); }
ApiError Message::Destroy() { return DestroyMessage(*this); }
ApiError Message::MarkRead() { return MarkEntryRead(*this); }
ApiError Message::MarkUnread() { return MarkEntryUnread(*this); }

}  // namespace ko

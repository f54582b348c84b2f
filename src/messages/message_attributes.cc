// Where each attribute of a message comes from, and where it goes: the handle itself, the entry in
// its folder, the record in the message index, or the header.

#include "ko/message_attributes.h"

#include "core/session/session.h"
#include "core/values/message_flags.h"
#include "core/values/packed_date.h"
#include "ko/recipients.h"
#include "messages/filing/message_key.h"
#include "messages/header/header_attributes.h"
#include "messages/header_items.h"
#include "messages/message.h"
#include "messages/message_summaries.h"
#include "messages/replies/original_message.h"

namespace ko {
namespace {

using MessageNumberReader = ApiResult<uint32_t> (*)(Message&);

template <auto kMember>
ApiResult<uint32_t> FromFolder(Message& message) {
  return message.folder().*kMember;
}

template <auto kMember>
ApiResult<uint32_t> FromSendSettings(Message& message) {
  return message.send_settings().*kMember;
}

template <auto kMember>
ApiResult<uint32_t> FromLocation(Message& message) {
  KO_ASSIGN_OR_RETURN(const HeaderLocation location, message.GetHeaderLocation());
  return location.*kMember;
}

template <auto kMember>
ApiResult<uint32_t> FromFixedPart(Message& message) {
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const HeaderFixedPart* const fixed, header->FixedPart());
  return fixed->*kMember;
}

// All zero for a message that is not stored.
template <auto kMember>
ApiResult<uint32_t> FromFacts(Message& message) {
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  if (!header->IsStored()) return 0U;
  KO_ASSIGN_OR_RETURN(const MessageFacts facts, header->source()->FindMessage());
  return facts.*kMember;
}

template <FieldTag kTag>
ApiResult<uint32_t> FromMessageRecord(Message& message) {
  KO_ASSIGN_OR_RETURN(const RecordId id, FromFacts<&MessageFacts::record>(message));
  if (id == 0) return 0U;
  KO_ASSIGN_OR_RETURN(const RecordCursor record,
                      OpenRecord(message.GetPostOfficeHandle(), {kMessageIndexFile, id}));
  return record.NumberOr(kTag, 0).value_or(0);
}

ApiResult<uint32_t> MessageFlags(Message& message) {
  KO_ASSIGN_OR_RETURN(const uint16_t flags, message.GetFlags());
  return flags;
}

ApiResult<uint32_t> WasReadByDelegate(Message& message) {
  KO_ASSIGN_OR_RETURN(const uint16_t flags, message.GetFlags());
  return (flags & KO_MESSAGE_READ_BY_DELEGATE) != 0 ? 1U : 0U;
}

ApiResult<uint32_t> ExtraFlags(Message& message) {
  if (!message.IsInFolder()) return message.send_settings().extra_flags;
  KO_ASSIGN_OR_RETURN(const RecordCursor entry, message.OpenCurrentRecord());
  return ExtraFlagsOfStatus(entry.flags());
}

ApiResult<uint32_t> OriginFolder(Message& message) {
  if (!message.IsInFolder()) return 0U;
  KO_ASSIGN_OR_RETURN(const RecordCursor entry, message.OpenCurrentRecord());
  KO_ASSIGN_OR_RETURN(const RecordId origin, entry.NumberOr(FieldTag::kOriginFolder, 0));
  return origin;
}

// The list of the root folder shows the messages of all the others.
ApiResult<uint32_t> FolderOfMessage(Message& message) {
  if (message.GetFolderId() != kRootFolder || !message.IsInFolder()) return message.GetFolderId();
  return message.ReadCurrentNumber(FieldTag::kParent);
}

ApiResult<uint32_t> RecipientSummarySize(Message& message) {
  KO_ASSIGN_OR_RETURN(const std::string summary, RecipientSummary(message));
  return static_cast<uint32_t>(summary.size() + 1);
}

struct MessageNumberAttribute {
  AttributeId id;
  MessageNumberReader read;
};

constexpr MessageNumberAttribute kMessageNumberRows[] = {
    {KO_ATTR_CONTAINER_KIND, FromFolder<&MessageFolder::container_kind>},
    {KO_ATTR_CONTAINER_ITEM, FromFolder<&MessageFolder::opener_item>},
    {KO_ATTR_MAILBOX_OWNER, FromFolder<&MessageFolder::owner>},
    {KO_ATTR_MESSAGE_LOG_ENABLED, FromSendSettings<&SendSettings::sender_copy>},
    {KO_ATTR_SENDER_COPY_FOLDER, FromSendSettings<&SendSettings::sender_copy_folder>},
    {KO_ATTR_FILED_COPY, FromSendSettings<&SendSettings::filed_copy>},

    {KO_ATTR_MESSAGE_NUMBER, FromLocation<&HeaderLocation::number>},
    {KO_ATTR_ENTRY_UNIQUE_ID, FromLocation<&HeaderLocation::unique_id>},
    {KO_ATTR_MESSAGE_FLAGS, MessageFlags},
    {KO_ATTR_READ_BY_DELEGATE, WasReadByDelegate},
    {KO_ATTR_EXTRA_FLAGS, ExtraFlags},
    {KO_ATTR_ORIGIN_FOLDER, OriginFolder},
    {KO_ATTR_FOLDER_ID, FolderOfMessage},

    {KO_ATTR_TEXT_KIND, FromFacts<&MessageFacts::text_kind>},
    {KO_ATTR_STORED_UNIQUE_ID, FromFacts<&MessageFacts::unique_id>},
    {KO_ATTR_POST_OFFICE_UNIQUE_ID, FromFacts<&MessageFacts::origin_post_office>},
    {KO_ATTR_STORED_DATE, FromMessageRecord<FieldTag::kMessageDate>},
    {KO_ATTR_STORED_TIME, FromMessageRecord<FieldTag::kMessageTime>},

    {KO_ATTR_DATE, FromFixedPart<&HeaderFixedPart::date>},
    {KO_ATTR_TIME, FromFixedPart<&HeaderFixedPart::time>},
    {KO_ATTR_ITEM_COUNT, FromFixedPart<&HeaderFixedPart::item_count>},
    {KO_ATTR_ITEM_FORMAT_COUNT, FromFixedPart<&HeaderFixedPart::item_entry_count>},
    {KO_ATTR_TEXT_LENGTH, FromFixedPart<&HeaderFixedPart::total_length>},
    {KO_ATTR_RECIPIENT_SUMMARY_SIZE, RecipientSummarySize},
    {KO_ATTR_MESSAGE_KEY, MessageKey},
};
// Every attribute of a listed message is looked for here first.
constexpr auto kMessageNumbers = SortById(kMessageNumberRows);
static_assert(HasDistinctIds(kMessageNumbers));

ApiResult<AttributeValue> ConversationIdValue(Message& message) {
  KO_ASSIGN_OR_RETURN(const auto conversation, ReadConversationId(message));
  if (!conversation) return ApiError::kFailed;
  return AttributeValue::Binary(AsBytes(conversation->Data()));
}

ApiResult<AttributeValue> HeaderItemValue(Message& message, AttributeId id) {
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  if (id == KO_ATTR_HEADER_CODE_PAGE) {
    // A header that cannot be read has no code page of its own.
    KO_RETURN_IF_ERROR(header->RecordWith(FieldType::kCodePage));
    return AttributeValue::Number16(header->CodePage());
  }
  KO_ASSIGN_OR_RETURN(const FieldId sender, FindSenderEntry(*header, id));
  return GetHeaderAttribute(*header, id, sender);
}

ApiError SetReadMark(Message& message, uint32_t read) {
  if (!message.IsInFolder()) return ApiError::kFailed;
  return read != 0 ? message.MarkRead() : message.MarkUnread();
}

ApiError SetExtraFlags(Message& message, uint32_t flags) {
  message.send_settings().extra_flags = flags;
  if (!message.IsInFolder()) return ApiError::kOk;
  return ChangeRecord(
      message.GetPostOfficeHandle(), message.CurrentRecordReference(),
      [flags](RecordCursor& entry) {
        if (entry.type() != RecordType::kMessageEntry) return ApiError::kFailed;
        const uint32_t others = entry.flags() & ~StatusOfExtraFlags(KO_EXTRA_ALL);
        return MapStatusToApiError(entry.SetUserFlags(others | StatusOfExtraFlags(flags)));
      });
}

ApiError SetDateOrTime(Message& message, uint32_t HeaderFixedPart::*word, uint32_t value) {
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header->Record());
  record->fixed().*word = value & kPackedWordMask;
  message.send_settings().keeps_date = true;
  return ApiError::kOk;
}

ApiError SetRecipientCount(Message& message, uint16_t count) {
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header->Record());
  record->fixed().recipient_count = count;
  return ApiError::kOk;
}

ApiError SetOriginalFromCaller(Message& message, const AttributeInput& value) {
  auto* const original = static_cast<Handle*>(const_cast<void*>(value.CallerAddress()));
  return original != nullptr ? SetOriginalMessage(message, *original) : ApiError::kFailed;
}

}  // namespace

ApiResult<AttributeValue> Message::GetAttribute(AttributeId id) {
  if (const auto* number = FindSortedAttribute(kMessageNumbers, id)) {
    return NumberValue(number->read(*this));
  }
  switch (id) {
    case KO_ATTR_CONVERSATION_ID:
      return ConversationIdValue(*this);
    case KO_ATTR_ITEM_KINDS:
      return TextValue(ItemKindSummary(*this));
    case KO_ATTR_RECIPIENT_SUMMARY:
      return TextValue(RecipientSummary(*this));
    default:
      break;
  }
  // What every list answers needs no header, which may be damaged.
  if (auto value = RecordList::GetAttribute(id); value.ok()) return value;
  return HeaderItemValue(*this, id);
}

ApiResult<uint32_t> Message::GetAttrSize(AttributeId id) {
  const auto value = GetAttribute(id);
  if (value.ok()) return value->SizeFor(id);
  const bool lies_in_entry = id == KO_ATTR_CONVERSATION_ID && IsInFolder();
  if (value.status() != ApiError::kFailed || lies_in_entry) return value.status();
  KO_ASSIGN_OR_RETURN(const auto header, HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const FieldId sender, FindSenderEntry(*header, id));
  return GetHeaderAttrSize(*header, id, sender);
}

std::optional<AttributeValue> Message::ValueWhenAbsent(AttributeId id) const {
  return HeaderValueWhenAbsent(id);
}

ValueType Message::ValueTypeOf(AttributeId id) const { return HeaderValueType(id); }

ApiError Message::SetAttribute(AttributeId id, const AttributeInput& value) {
  switch (id) {
    case KO_ATTR_MESSAGE_FLAGS:
      return SetReadMark(*this, value.Number());
    case KO_ATTR_READ_BY_DELEGATE:
      if (GetSession().OpeningUserId() == 0) return ApiError::kFailed;
      return SetReadMark(*this, value.Number());
    case KO_ATTR_EXTRA_FLAGS:
      return SetExtraFlags(*this, value.Number());
    case KO_ATTR_DATE:
      return SetDateOrTime(*this, &HeaderFixedPart::date, value.Number());
    case KO_ATTR_TIME:
      return SetDateOrTime(*this, &HeaderFixedPart::time, value.Number());
    case KO_ATTR_RECIPIENT_COUNT:
      return SetRecipientCount(*this, value.Number16());
    case KO_ATTR_ORIGINAL_MESSAGE:
      return SetOriginalFromCaller(*this, value);
    case KO_ATTR_MESSAGE_LOG_ENABLED:
      send_settings_.sender_copy = value.Number16();
      return ApiError::kOk;
    case KO_ATTR_SENDER_COPY_FOLDER:
      send_settings_.sender_copy_folder = value.Number();
      return ApiError::kOk;
    case KO_ATTR_ENTRY_TYPE:
    case KO_ATTR_MESSAGE_UNUSED:
      return ApiError::kOk;
    case KO_ATTR_HEADER_FLAG_1:
      return ApiError::kUnsupported;
    default:
      break;
  }
  KO_ASSIGN_OR_RETURN(const auto header, HeaderBuffer());
  return SetHeaderAttribute(*header, id, value);
}

ApiError Message::SetBinaryAttr(AttributeId id, ByteView value) {
  if (id != KO_ATTR_CONVERSATION_ID) return ApiError::kUnknownAttribute;
  return SetConversationId(*this, value);
}

}  // namespace ko

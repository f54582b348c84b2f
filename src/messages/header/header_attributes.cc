#include "messages/header/header_attributes.h"

#include <optional>
#include <utility>

#include "core/lists/field_attributes.h"
#include "core/session/session.h"
#include "ko/message_attributes.h"
#include "ko/recipients.h"
#include "ko/session_attributes.h"
#include "messages/header/header_text.h"
#include "messages/header/message_header.h"

namespace ko {
namespace {

// Where the field is looked for.
enum class HeaderScope : uint8_t { kFirstOfType, kEntry, kGroupOfEntry };

enum class HeaderForm : uint8_t {
  // The read fails when the field is absent.
  kStoredText,
  kCallersText,  // in the code page in which the caller gets names
  kCodePage,
  kMessageId,
  kConversationId,
  kSize,
  kTypeSet,
  // It gives zeros then.
  kSizeOrZero,
  kPresence,
  kSignedByte,
  kNumber16,
  kNumber32,
  kBlock,
};

struct HeaderAttribute {
  AttributeId id;
  FieldType type;
  HeaderForm form;
  HeaderScope scope = HeaderScope::kFirstOfType;
};

constexpr HeaderAttribute kHeaderAttributes[] = {
    {KO_ATTR_AUTHOR, FieldType::kAuthor, HeaderForm::kCallersText},
    {KO_ATTR_SENDER, FieldType::kSender, HeaderForm::kStoredText},
    {KO_ATTR_SENDER_SIZE, FieldType::kSender, HeaderForm::kSize},
    {KO_ATTR_SUBJECT, FieldType::kSubject, HeaderForm::kStoredText},
    {KO_ATTR_SUBJECT_SIZE, FieldType::kSubject, HeaderForm::kSizeOrZero},
    {KO_ATTR_MENTION, FieldType::kMention, HeaderForm::kStoredText},
    {KO_ATTR_ON_BEHALF_OF, FieldType::kOnBehalfOf, HeaderForm::kStoredText},
    {KO_ATTR_HEADER_TEXT_1, FieldType::kText1, HeaderForm::kStoredText},
    {KO_ATTR_HEADER_TEXT_2, FieldType::kText2, HeaderForm::kStoredText},
    {KO_ATTR_SUBJECT_CODE_PAGE, FieldType::kSubjectCodePage, HeaderForm::kCodePage},
    {KO_ATTR_HEADER_CODE_PAGE, FieldType::kCodePage, HeaderForm::kCodePage},
    {KO_ATTR_HEADER_FLAGS, FieldType::kFlagsWord, HeaderForm::kNumber16},
    {KO_ATTR_PRIORITY, FieldType::kPriority, HeaderForm::kSignedByte},
    {KO_ATTR_SENDER_PROGRAM, FieldType::kSenderProgram, HeaderForm::kBlock},
    {KO_ATTR_MESSAGE_ID, FieldType::kMessageId, HeaderForm::kMessageId},
    {KO_ATTR_POST_OFFICE_UNIQUE_ID, FieldType::kMessageId, HeaderForm::kNumber32},
    {KO_ATTR_CONVERSATION_ID, FieldType::kConversationId, HeaderForm::kConversationId},
    {KO_ATTR_HEADER_NUMBER_1, FieldType::kNumber1, HeaderForm::kNumber32},
    {KO_ATTR_HEADER_NUMBER_2, FieldType::kNumber2, HeaderForm::kNumber32},
    {KO_ATTR_HEADER_NUMBER_3, FieldType::kNumber3, HeaderForm::kNumber32},
    {KO_ATTR_HEADER_NUMBER_4, FieldType::kNumber4, HeaderForm::kNumber32},
    {KO_ATTR_HEADER_NUMBER_5, FieldType::kNumber5, HeaderForm::kNumber32},
    {KO_ATTR_HEADER_NUMBER_6, FieldType::kNumber6, HeaderForm::kNumber32},
    {KO_ATTR_RECEIPT_REQUESTED, FieldType::kReceiptRequested, HeaderForm::kPresence},
    {KO_ATTR_HEADER_FLAG_1, FieldType::kFlag1, HeaderForm::kPresence},
    {KO_ATTR_HEADER_FLAG_2, FieldType::kFlag2, HeaderForm::kPresence},
    {KO_ATTR_HEADER_FLAG_3, FieldType::kFlag3, HeaderForm::kPresence},

    {KO_ATTR_NAME, {}, HeaderForm::kCallersText, HeaderScope::kEntry},
    {KO_ATTR_NAME_SIZE, {}, HeaderForm::kSize, HeaderScope::kEntry},
    {KO_ATTR_ENTRY_TYPE, {}, HeaderForm::kTypeSet, HeaderScope::kEntry},

    {KO_ATTR_LOCATION, FieldType::kLocation, HeaderForm::kCallersText, HeaderScope::kGroupOfEntry},
    {KO_ATTR_LOCATION_SIZE, FieldType::kLocation, HeaderForm::kSize, HeaderScope::kGroupOfEntry},
    {KO_ATTR_NAME_COMMENT, FieldType::kComment, HeaderForm::kCallersText,
     HeaderScope::kGroupOfEntry},
    {KO_ATTR_NAME_COMMENT_SIZE, FieldType::kComment, HeaderForm::kSize, HeaderScope::kGroupOfEntry},
    {KO_ATTR_RECIPIENT_PENDING, FieldType::kPendingMarker, HeaderForm::kPresence,
     HeaderScope::kGroupOfEntry},
    {KO_ATTR_RECIPIENT_DONE, FieldType::kDoneMarker, HeaderForm::kPresence,
     HeaderScope::kGroupOfEntry},
};

struct FixedPartAttribute {
  AttributeId id;
  uint32_t HeaderFixedPart::*member;
};

constexpr FixedPartAttribute kFixedPartAttributes[] = {
    {KO_ATTR_DATE, &HeaderFixedPart::date},
    {KO_ATTR_TIME, &HeaderFixedPart::time},
    {KO_ATTR_STORED_UNIQUE_ID, &HeaderFixedPart::unique_id},
};

using ValueIfAny = std::optional<AttributeValue>;

AttributeValue ShortValue(size_t number) {
  return AttributeValue::Number16(static_cast<uint16_t>(number));
}

// Whatever length is stored, a caller's buffer gets the attribute's own.
AttributeValue BlockValue(FieldType type, std::string data) {
  data.resize(FixedDataSize(type).value_or(0));
  return AttributeValue::Binary(AsBytes(data));
}

ApiResult<ValueIfAny> FieldValue(const TaggedField& field, HeaderForm form,
                                 const HeaderText& text) {
  switch (form) {
    case HeaderForm::kStoredText:
      return AttributeValue::Text(std::string(field.Text()));
    case HeaderForm::kCallersText: {
      KO_ASSIGN_OR_RETURN(std::string converted, text.GetFieldText(field, text.CallerCodePage()));
      return AttributeValue::Text(std::move(converted));
    }
    case HeaderForm::kConversationId:
      if (field.data.size() < sizeof(uint32_t)) return std::nullopt;
      return AttributeValue::Binary(AsBytes(field.data));
    case HeaderForm::kMessageId:
    case HeaderForm::kBlock:
      return BlockValue(field.type, field.data);
    case HeaderForm::kSize:
    case HeaderForm::kSizeOrZero:
      return ShortValue(field.data.size());
    case HeaderForm::kTypeSet:
      return AttributeValue::Number(TypeSetOfCode(field.type));
    case HeaderForm::kPresence:
      return ShortValue(1);
    case HeaderForm::kSignedByte:
      return ShortValue(static_cast<uint16_t>(static_cast<int8_t>(field.Number())));
    case HeaderForm::kCodePage:
    case HeaderForm::kNumber16:
      return ShortValue(field.Number());
    case HeaderForm::kNumber32:
      break;
  }
  return AttributeValue::Number(field.Number());
}

ValueIfAny EmptyValue(const HeaderAttribute& attribute) {
  switch (attribute.form) {
    case HeaderForm::kStoredText:
    case HeaderForm::kCallersText:
      return AttributeValue::Text({});
    case HeaderForm::kMessageId:
    case HeaderForm::kBlock:
      return BlockValue(attribute.type, {});
    case HeaderForm::kConversationId:
    case HeaderForm::kTypeSet:
      return std::nullopt;
    case HeaderForm::kNumber32:
      return AttributeValue::Number(0);
    default:
      return ShortValue(0);
  }
}

// The record is the header's, and holds at least its header part.
ApiResult<ValueIfAny> BuildHeaderAttribute(MessageHeader& header, const RecordBuffer& record,
                                           AttributeId id, FieldId entry) {
  if (id == KO_ATTR_SENDER && record.FindField(FieldType::kAuthor) != nullptr) id = KO_ATTR_AUTHOR;
  const HeaderAttribute* attribute = FindAttribute(kHeaderAttributes, id);
  if (attribute == nullptr) return std::nullopt;

  const TaggedField* field = nullptr;
  if (attribute->scope == HeaderScope::kFirstOfType) {
    KO_ASSIGN_OR_RETURN(field, header.FindField(attribute->type));
  } else if (attribute->scope == HeaderScope::kEntry) {
    field = record.Field(entry);
  } else {
    field = record.FindInGroup(attribute->type, entry);
  }
  if (field == nullptr) {
    return attribute->form >= HeaderForm::kSizeOrZero ? EmptyValue(*attribute) : std::nullopt;
  }
  return FieldValue(*field, attribute->form, HeaderText(header.session(), record));
}

// Besides the fields, a value reads the session's code page, and whether the session forces it.
KeptHeaderValue::Inputs InputsOf(const MessageHeader& header, const RecordBuffer& record,
                                 AttributeId id, FieldId entry) {
  const Session& session = header.session();
  return {.id = id,
          .entry = entry,
          .revision = record.revision(),
          .session_code_page = session.CodePage(),
          .session_forces_code_page = session.ForcesCodePage()};
}

ApiResult<ValueIfAny> ReadHeaderAttribute(MessageHeader& header, AttributeId id, FieldId entry) {
  // An entry can only have been found among the fields that are loaded. A header that can no
  // longer load fails here, whatever it keeps.
  KO_ASSIGN_OR_RETURN(const RecordBuffer* record, header.RecordWith(FieldType::kCodePage));
  // The fixed part is changed in place, where no revision sees it.
  if (const auto* fixed = FindAttribute(kFixedPartAttributes, id)) {
    return AttributeValue::Number(record->fixed().*fixed->member);
  }
  std::optional<KeptHeaderValue>& kept = header.kept_value();
  if (kept && kept->inputs == InputsOf(header, *record, id, entry)) {
    ValueIfAny value = std::move(kept->value);
    kept.reset();
    return value;
  }
  KO_ASSIGN_OR_RETURN(ValueIfAny value, BuildHeaderAttribute(header, *record, id, entry));
  // Taken after the build, which may have loaded the recipient block into the record.
  kept = {InputsOf(header, *record, id, entry), value};
  return value;
}

}  // namespace

ApiResult<AttributeValue> GetHeaderAttribute(MessageHeader& header, AttributeId id, FieldId entry) {
  KO_ASSIGN_OR_RETURN(ValueIfAny value, ReadHeaderAttribute(header, id, entry));
  if (!value) return ApiError::kFailed;
  return *std::move(value);
}

ApiResult<uint32_t> GetHeaderAttrSize(MessageHeader& header, AttributeId id, FieldId entry) {
  KO_ASSIGN_OR_RETURN(const ValueIfAny value, ReadHeaderAttribute(header, id, entry));
  return value ? value->SizeFor(id) : 0;
}

ValueIfAny HeaderValueWhenAbsent(AttributeId id) {
  const HeaderAttribute* attribute = FindAttribute(kHeaderAttributes, id);
  return attribute != nullptr ? EmptyValue(*attribute) : std::nullopt;
}

ValueType HeaderValueType(AttributeId id) {
  switch (id) {
    case KO_ATTR_LOCATION:
    case KO_ATTR_MENTION:
    case KO_ATTR_NAME_COMMENT:
    case KO_ATTR_AUTHOR:
    case KO_ATTR_ON_BEHALF_OF:
    case KO_ATTR_HEADER_TEXT_1:
    case KO_ATTR_HEADER_TEXT_2:
    case KO_ATTR_ITEM_TEXT:
      return ValueType::kText;
    case KO_ATTR_HEADER_FLAGS:
    case KO_ATTR_SUBJECT_CODE_PAGE:
    case KO_ATTR_ITEM_CODE_PAGE:
    case KO_ATTR_HEADER_CODE_PAGE:
    case KO_ATTR_RECIPIENT_PENDING:
    case KO_ATTR_RECIPIENT_DONE:
      return ValueType::kNumber16;
    case KO_ATTR_MESSAGE_ID:
    case KO_ATTR_HEADER_NUMBER_1:
    case KO_ATTR_HEADER_NUMBER_2:
    case KO_ATTR_HEADER_NUMBER_3:
    case KO_ATTR_HEADER_NUMBER_4:
    case KO_ATTR_HEADER_NUMBER_5:
    case KO_ATTR_HEADER_NUMBER_6:
      return ValueType::kNumber32;
    default:
      return ValueTypeInId(id);
  }
}

ApiResult<FieldId> FindSenderEntry(MessageHeader& header, AttributeId id) {
  const HeaderAttribute* attribute = FindAttribute(kHeaderAttributes, id);
  if (attribute == nullptr || attribute->scope == HeaderScope::kFirstOfType) return kNoField;
  KO_ASSIGN_OR_RETURN(const TaggedField* name, header.FindField(FieldType::kAuthor));
  if (name == nullptr) {
    KO_ASSIGN_OR_RETURN(name, header.FindField(FieldType::kSender));
  }
  return IdOf(name);
}

}  // namespace ko

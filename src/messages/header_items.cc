/*
 * Writes single attributes of a message header, and the fields with which a new header begins.
 * SetHeaderAttribute looks an id up in two tables: plain items replace one field in place, while
 * items of the sender's group go through a SenderGroup inside MessageHeader::Change. Where a field
 * goes matters as much as its data, because the sender divides the record: what lies in front of
 * it is stored in the header part, the rest in the recipient block.
 */
#include "messages/header_items.h"

#include <string_view>
#include <utility>

#include "core/lists/field_attributes.h"
#include "core/session/entry_names.h"
#include "core/session/session.h"
#include "ko/message_attributes.h"
#include "messages/header/header_text.h"
#include "messages/header/message_header.h"
#include "messages/recipients/directory_route.h"

namespace ko {
namespace {

enum class ItemForm : uint8_t { kNumber16, kNumber32, kFlag, kBlock, kText };
// The header part ends at the sender; kEnd is the end of the whole record, behind the recipients.
enum class ItemPlace : uint8_t { kHeaderPart, kEnd };

// An item that is one field and no more.
struct PlainHeaderItem {
  AttributeId id;
  FieldType type;
  ItemForm form;
  ItemPlace place = ItemPlace::kHeaderPart;
  // Stays 0 for the other forms, which never look at it.
  size_t max_length = 0;  // of a text
};

constexpr PlainHeaderItem kPlainHeaderItems[] = {
    {KO_ATTR_SUBJECT, FieldType::kSubject, ItemForm::kText, ItemPlace::kHeaderPart,
     kMaxSubjectLength},
    {KO_ATTR_HEADER_TEXT_1, FieldType::kText1, ItemForm::kText, ItemPlace::kEnd, 80},
    {KO_ATTR_HEADER_TEXT_2, FieldType::kText2, ItemForm::kText, ItemPlace::kHeaderPart, 60},
    {KO_ATTR_HEADER_FLAGS, FieldType::kFlagsWord, ItemForm::kNumber16},
    {KO_ATTR_SUBJECT_CODE_PAGE, FieldType::kSubjectCodePage, ItemForm::kNumber16},
    {KO_ATTR_HEADER_CODE_PAGE, FieldType::kCodePage, ItemForm::kNumber16},
    {KO_ATTR_PRIORITY, FieldType::kPriority, ItemForm::kNumber16},
    {KO_ATTR_RECEIPT_REQUESTED, FieldType::kReceiptRequested, ItemForm::kFlag},
    {KO_ATTR_HEADER_FLAG_2, FieldType::kFlag2, ItemForm::kFlag},
    {KO_ATTR_HEADER_FLAG_3, FieldType::kFlag3, ItemForm::kFlag},
    {KO_ATTR_SENDER_PROGRAM, FieldType::kSenderProgram, ItemForm::kBlock, ItemPlace::kEnd},
    {KO_ATTR_HEADER_NUMBER_1, FieldType::kNumber1, ItemForm::kNumber32, ItemPlace::kEnd},
    {KO_ATTR_HEADER_NUMBER_2, FieldType::kNumber2, ItemForm::kNumber32, ItemPlace::kEnd},
    {KO_ATTR_HEADER_NUMBER_3, FieldType::kNumber3, ItemForm::kNumber32, ItemPlace::kEnd},
    {KO_ATTR_HEADER_NUMBER_4, FieldType::kNumber4, ItemForm::kNumber32, ItemPlace::kEnd},
    {KO_ATTR_HEADER_NUMBER_5, FieldType::kNumber5, ItemForm::kNumber32, ItemPlace::kEnd},
    {KO_ATTR_HEADER_NUMBER_6, FieldType::kNumber6, ItemForm::kNumber32, ItemPlace::kEnd},
};

// Only makes the data and changes nothing in the record, so a text that is refused leaves the old
// field in place.
ApiResult<std::string> PlainItemData(const HeaderText& texts, const PlainHeaderItem& item,
                                     const AttributeInput& value) {
  switch (item.form) {
    case ItemForm::kNumber16:
    case ItemForm::kFlag:
      // A flag gets no bytes from this, whatever its number: that the field exists is its value.
      return NumberData(item.type, value.Number16());
    case ItemForm::kNumber32:
      return NumberData(item.type, value.Number());
    case ItemForm::kBlock:
      return std::string(AsText(value.Binary(sizeof(KoSenderBlock))));
    case ItemForm::kText:
      break;
  }
  // Measures the text as the caller gave it. A subject of 60 bytes passes and one of 61 fails.
  if (value.Text().size() > item.max_length) return ApiError::kTextTooLong;
  return texts.Data(item.type, value.Text());
}

ApiError SetPlainItem(const Session& session, RecordBuffer& record, const PlainHeaderItem& item,
                      const AttributeInput& value) {
  // Clearing a flag means deleting its field, and succeeds even if there was none.
  if (item.form == ItemForm::kFlag && value.Number16() == 0) {
    record.DeleteFields(item.type);
    return ApiError::kOk;
  }
  KO_ASSIGN_OR_RETURN(std::string data, PlainItemData({session, record}, item, value));
  if (item.form == ItemForm::kFlag) value.ClearCallersNumber16();
  if (item.place == ItemPlace::kEnd) {
    return record.ReplaceFields(kNoField, item.type, std::move(data));
  }
  return SetHeaderItem(record, item.type, std::move(data));
}

// The items that change the sender's group. The author would no longer agree with it, and goes.
class SenderGroup {
 public:
  // Finds the sender before the author goes. That deletion may move the sender, but its id still
  // names it.
  SenderGroup(const Session& session, RecordBuffer& record)
      : session_(session),
        record_(record),
        code_page_(HeaderText(session, record).CallerCodePage()),
        sender_(record.FindFieldId(FieldType::kSender)) {
    record_.DeleteGroup(record_.FindFieldId(FieldType::kAuthor));
  }

  ApiError SetName(std::string_view name) {
    // Takes the old locations and comment away with the name, since they belonged to the former
    // sender. The new name goes where the group was, or at the end if there was no sender. From
    // here on `sender_` names no field, so one object serves for one change.
    const FieldId place = sender_ != kNoField ? record_.DeleteGroup(sender_) : kNoField;
    return Insert(place, FieldType::kSender, name);
  }

  ApiError AddLocation(std::string_view location) {
    if (sender_ == kNoField) return ApiError::kFailed;
    // A new location goes behind the existing ones and in front of the comment. With a sender, two
    // locations and a comment, it becomes the third location, still within the run that RunAfter
    // finds next time.
    const FieldSpan locations = record_.RunAfter(sender_, FieldType::kLocation);
    const FieldId last = locations.empty() ? sender_ : locations.back().id;
    return Insert(record_.NextField(last), FieldType::kLocation, location);
  }

  // The text is also the sender's comment. An empty one removes both.
  ApiError SetOnBehalfOf(std::string_view text) {
    const FieldId item = record_.FindFieldId(FieldType::kOnBehalfOf);
    // Without a sender there is no group to hold the comment, and removing what is not there
    // counts as a failure.
    if (sender_ == kNoField || (text.empty() && item == kNoField)) return ApiError::kFailed;
    KO_RETURN_IF_ERROR(Replace(item, kNoField, FieldType::kOnBehalfOf, text));
    // Looked up only now, as the change just made would have ended the life of an earlier pointer.
    // A comment that exists keeps its place; a new one goes at the group's end.
    const TaggedField* const comment = record_.FindInGroup(FieldType::kComment, sender_);
    return Replace(comment != nullptr ? comment->id : kNoField, record_.SkipGroup(sender_),
                   FieldType::kComment, text);
  }

 private:
  ApiError Insert(FieldId place, FieldType type, std::string_view text) {
    return InsertText(session_, record_, place, type, text, code_page_).status();
  }

  // Puts the text, unless it is empty, where the old field was, or else at `place`.
  ApiError Replace(FieldId old, FieldId place, FieldType type, std::string_view text) {
    if (old != kNoField) {
      // The place must be found before the deletion, after which the old id leads nowhere.
      place = record_.NextField(old);
      record_.DeleteFieldAt(old);
    }
    return text.empty() ? ApiError::kOk : Insert(place, type, text);
  }

  const Session& session_;
  RecordBuffer& record_;
  uint16_t code_page_;
  FieldId sender_;
};

struct SenderGroupItem {
  AttributeId id;
  ApiError (SenderGroup::*set)(std::string_view);
};

constexpr SenderGroupItem kSenderGroupItems[] = {
    {KO_ATTR_SENDER, &SenderGroup::SetName},
    {KO_ATTR_LOCATION, &SenderGroup::AddLocation},
    {KO_ATTR_ON_BEHALF_OF, &SenderGroup::SetOnBehalfOf},
};

}  // namespace

ApiError SetDefaultHeaderItems(Session& session, RecordBuffer& record, uint16_t code_page) {
  const LoginState& login = session.login();
  const std::string_view name =
      login.user_name.empty() ? LoadStringA(StringId::kAdministrator) : login.user_name;
  KO_ASSIGN_OR_RETURN(const std::string post_office, HomePostOfficeName(session));
  KO_ASSIGN_OR_RETURN(const std::string delegate,
                      ReadEntryName(session, login.delegate, NameOrder::kLastFirst));
  KO_ASSIGN_OR_RETURN(const std::string alias,
                      ReadEntryName(session, login.login_name_entry, NameOrder::kLastFirst));
  // The delegate's name comes before the alias. With a delegate, the same name is the comment of
  // both groups and the text of kOnBehalfOf, as SetOnBehalfOf would leave it.
  const std::string& comment = delegate.empty() ? alias : delegate;

  // The order is the layout: the author's group comes first and so lands in the header part, and
  // the sender begins the recipient block. Each location and comment belongs to the name above it.
  // The texts are views of the strings read above, which outlive the loop.
  const struct {
    FieldType type;
    std::string_view text;
    bool wanted = true;
  } fields[] = {
      {FieldType::kAuthor, name},
      {FieldType::kLocation, post_office},
      {FieldType::kComment, comment, !comment.empty()},
      {FieldType::kSender, name},
      {FieldType::kLocation, post_office, session.IsMobileSession()},
      {FieldType::kComment, comment, !comment.empty()},
      {FieldType::kOnBehalfOf, delegate, !delegate.empty()},
  };
  // All names have been read by now, so a failed lookup leaves the record empty. The code page
  // goes in ahead of the texts that are stored in it.
  KO_RETURN_IF_ERROR(
      record.AppendField(FieldType::kCodePage, NumberData(FieldType::kCodePage, code_page)));
  for (const auto& field : fields) {
    if (field.wanted) KO_RETURN_IF_ERROR(AppendText(session, record, field.type, field.text));
  }
  return ApiError::kOk;
}

ApiError SetHeaderItem(RecordBuffer& record, FieldType type, std::string data) {
  // In front of the sender, and so in the header part. Without a sender the field goes to the end.
  return record.ReplaceFields(record.FindFieldId(FieldType::kSender), type, std::move(data));
}

ApiError SetHeaderAttribute(MessageHeader& header, AttributeId id, const AttributeInput& value) {
  if (const auto* item = FindAttribute(kPlainHeaderItems, id)) {
    // A plain item needs no Change around it: its data are made first, and a replacement that
    // fails changes nothing.
    KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header.Record());
    return SetPlainItem(header.session(), *record, *item, value);
  }
  const auto* item = FindAttribute(kSenderGroupItems, id);
  if (item == nullptr) return ApiError::kFailed;
  // The author is deleted before the setter makes its own checks, so the promise to leave the
  // header as it was after a failure rests on Change.
  return header.Change([&](RecordBuffer& record) {
    SenderGroup group(header.session(), record);
    return (group.*item->set)(value.Text());
  });
}

}  // namespace ko

/*
 * Builds two short texts for a message: the label and name of one recipient, and a row of letters
 * for the classes of its items. Both functions get the header's record from the message and keep
 * no state of their own. A failed read goes back to the caller as its error, while a message
 * without matching fields gives an empty or blank text.
 */
#include "messages/message_summaries.h"

#include <string_view>

#include "core/session/session.h"
#include "ko/recipients.h"
#include "messages/header/header_text.h"
#include "messages/items/item_list.h"
#include "messages/message.h"
#include "platform/ascii.h"

namespace ko {
namespace {

struct SummaryLabel {
  uint32_t kinds;
  StringId label;
};
// The order ranks the rows: RecipientSummary stops at the first that finds a field, so a Cc name
// shows only when there is no To name.
constexpr SummaryLabel kSummaryLabels[] = {{KO_RECIPIENTS_TO, StringId::kToLabel},
                                           {KO_RECIPIENTS_CC, StringId::kCcLabel}};

// The classes from 1 on have a place each. The last place is nobody's.
constexpr std::string_view kItemClassLetters = "tgfx";
constexpr std::string_view kNoItemKinds = "     ";
constexpr std::string_view kOnlyFiles = "  f  ";
constexpr std::string_view kDirectoryUpdateKinds = "u   ";

// Items of classes 1 and 3 give "t f  ", and one of class 7 beside them makes it "t f  ?". A class
// met twice writes the same letter into the same place.
std::string ItemClassLetters(const std::shared_ptr<MessageHeader>& header,
                             const RecordBuffer& record) {
  std::string letters(kNoItemKinds);
  bool has_others = false;
  for (const TaggedField& field : record.fields()) {
    if (field.type != FieldType::kItemTitle) continue;
    const auto item_class = static_cast<size_t>(ItemList(header, record, field.id).Class());
    if (item_class == 0 || item_class > kItemClassLetters.size()) {
      has_others = true;
    } else {
      letters[item_class - 1] = kItemClassLetters[item_class - 1];
    }
  }
  return has_others ? letters + '?' : letters;
}

// Needs a record with an item title, as the pointer is not tested. ItemKindSummary asks only once
// the letters equal kOnlyFiles, which takes at least one title. A title shorter than the name is
// compared whole and so differs.
bool FirstItemIsDirectoryUpdate(const RecordBuffer& record) {
  const std::string_view title = record.FindField(FieldType::kItemTitle)->Text();
  return EqualsIgnoringAsciiCase(title.substr(0, kUpdateFileName.size()), kUpdateFileName);
}

}  // namespace

ApiResult<std::string> RecipientSummary(Message& message) {
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const RecordBuffer* const record, header->Record());
  const HeaderText texts(message.GetSession(), *record);
  for (const SummaryLabel& row : kSummaryLabels) {
    const TaggedField* const recipient = record->FindField(TypeSet(row.kinds));
    if (recipient == nullptr) continue;
    KO_ASSIGN_OR_RETURN(const std::string name,
                        texts.GetFieldText(*recipient, texts.CallerCodePage()));
    return std::string(LoadStringA(row.label)) + name;
  }
  return std::string();
}

ApiResult<std::string> ItemKindSummary(Message& message) {
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const RecordBuffer* const record, header->RecordWith(FieldType::kItemTitle));
  std::string letters = ItemClassLetters(header, *record);
  if (message.GetSession().IsMobileSession() && letters == kOnlyFiles &&
      FirstItemIsDirectoryUpdate(*record)) {
    return std::string(kDirectoryUpdateKinds);
  }
  return letters;
}

}  // namespace ko

/*
 * Builds title data and finds, sets and deletes the optional fields of an item, which belong to it
 * only by lying between its title and the next title or the sender field.
 */
#include "messages/items/item_title.h"

#include <utility>

#include "messages/header/header_text.h"

namespace ko {

ApiResult<std::string> TitleData(const Session& session, const RecordBuffer& record,
                                 std::string_view text, uint16_t code_page) {
  constexpr size_t kMaxTitleLength = 60;
  // The cut comes before the conversion, so the limit of 60 counts bytes in the given code page.
  return HeaderText(session, record)
      .Data(FieldType::kItemTitle, text.substr(0, kMaxTitleLength), code_page);
}

const TaggedField* FindSubField(const RecordBuffer& record, FieldId title, FieldType type) {
  for (const TaggedField& field : record.FieldsAfter(title)) {
    if (field.type == type) return &field;
    if (IsItemTitle(field.type) || field.type == FieldType::kSender) break;
  }
  return nullptr;
}

ApiError SetSubField(RecordBuffer& record, FieldId title, FieldType type, std::string data) {
  if (const TaggedField* held = FindSubField(record, title, type)) {
    return record.SetData(held->id, std::move(data));
  }
  // Inserting directly behind the title keeps the field within the range that FindSubField
  // searches.
  return record.InsertFieldAt(record.NextField(title), type, std::move(data)).status();
}

void DeleteTitle(RecordBuffer& record, FieldId title) {
  // The sub-fields go first, since they can be found only from their title.
  for (const FieldType type : kItemSubFields) {
    record.DeleteFieldAt(IdOf(FindSubField(record, title, type)));
  }
  record.DeleteFieldAt(title);
}

}  // namespace ko

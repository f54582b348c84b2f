#include "messages/header/header_text.h"

#include <algorithm>
#include <utility>

#include "core/session/session.h"

namespace ko {

HeaderText::HeaderText(const Session& session, const RecordBuffer& record)
    : session_(session), code_page_(static_cast<uint16_t>(record.Number(FieldType::kCodePage))) {
  if (code_page_ == kSessionCodePage) code_page_ = session.CodePage();
}

uint16_t HeaderText::CallerCodePage() const {
  return session_.ForcesCodePage() ? session_.CodePage() : code_page_;
}

ApiResult<std::string> HeaderText::Import(std::string_view text, uint16_t code_page) const {
  return session_.Text().TranslateString(code_page, code_page_, text);
}

ApiResult<std::string> HeaderText::Data(FieldType type, std::string_view text,
                                        uint16_t code_page) const {
  if (type == FieldType::kSubject) return TextData(type, text);
  KO_ASSIGN_OR_RETURN(const std::string imported, Import(text, code_page));
  return TextData(type, imported);
}

ApiResult<std::string> HeaderText::GetFieldText(const TaggedField& field,
                                                uint16_t code_page) const {
  return session_.Text().TranslateString(code_page_, code_page, field.Text());
}

ApiResult<bool> HeaderText::Equal(std::string_view a, std::string_view b) const {
  KO_ASSIGN_OR_RETURN(const int order, session_.Text().CompareStringInCodePage(a, b, code_page_));
  return order == 0;
}

ApiResult<bool> HeaderText::CompareFieldText(const TaggedField& field, std::string_view text,
                                             uint16_t code_page) const {
  KO_ASSIGN_OR_RETURN(const std::string imported, Import(text, code_page));
  return Equal(field.Text(), imported);
}

ApiResult<const TaggedField*> HeaderText::FindFieldByText(FieldSpan fields, TypeSet types,
                                                          std::string_view text,
                                                          uint16_t code_page) const {
  KO_ASSIGN_OR_RETURN(const std::string imported, Import(text, code_page));
  KO_ASSIGN_OR_RETURN(const TextOrder order, session_.Text().OrderInCodePage(code_page_));
  const auto found = std::ranges::find_if(fields, [&](const TaggedField& field) {
    return types.Contains(field.type) &&
           order.Compare(AsBytes(field.Text()), AsBytes(imported)) == 0;
  });
  return found != fields.end() ? &*found : nullptr;
}

ApiResult<FieldId> InsertText(const Session& session, RecordBuffer& record, FieldId place,
                              FieldType type, std::string_view text, uint16_t code_page) {
  KO_ASSIGN_OR_RETURN(std::string data, HeaderText(session, record).Data(type, text, code_page));
  return record.InsertFieldAt(place, type, std::move(data));
}

}  // namespace ko

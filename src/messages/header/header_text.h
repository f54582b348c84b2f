// The texts of a header between its own code page and others. Wherever a code page is asked for, 0
// stands for the session's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/api_error.h"
#include "messages/header/record_buffer.h"

namespace ko {

class Session;

// As cheap to make as a reference.
class HeaderText {
 public:
  // The record holds at least the header part.
  HeaderText(const Session& session, const RecordBuffer& record);

  uint16_t CodePage() const { return code_page_; }
  // That of the names which callers give and get: the header's, unless the session forces its own.
  uint16_t CallerCodePage() const;

  ApiResult<std::string> Import(std::string_view text, uint16_t code_page = 0) const;
  // The data for a field with that text. A subject is never converted.
  ApiResult<std::string> Data(FieldType type, std::string_view text, uint16_t code_page = 0) const;
  ApiResult<std::string> GetFieldText(const TaggedField& field, uint16_t code_page) const;

  // Of two texts in the header's code page, whatever their case.
  ApiResult<bool> Equal(std::string_view a, std::string_view b) const;
  // Whether the field has that text.
  ApiResult<bool> CompareFieldText(const TaggedField& field, std::string_view text,
                                   uint16_t code_page = 0) const;
  // The first of the fields that is of these types and has that text, or null.
  ApiResult<const TaggedField*> FindFieldByText(FieldSpan fields, TypeSet types,
                                                std::string_view text,
                                                uint16_t code_page = 0) const;

 private:
  const Session& session_;
  uint16_t code_page_;
};

// `RecordBuffer::InsertFieldAt` for a text in that code page.
ApiResult<FieldId> InsertText(const Session& session, RecordBuffer& record, FieldId place,
                              FieldType type, std::string_view text, uint16_t code_page = 0);
inline ApiResult<FieldId> AppendText(const Session& session, RecordBuffer& record, FieldType type,
                                     std::string_view text, uint16_t code_page = 0) {
  return InsertText(session, record, kNoField, type, text, code_page);
}

}  // namespace ko

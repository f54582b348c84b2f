// The title field of an item, and the optional fields that follow it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "messages/header/record_buffer.h"

namespace ko {

class Session;

inline constexpr FieldType kItemSubFields[] = {FieldType::kItemCodePage, FieldType::kItemNumber,
                                               FieldType::kItemText};
// What an item without the field has for its number.
inline constexpr uint32_t kNoItemNumber = UINT32_MAX;

// The data of a title field: the start of a text that is in that code page.
ApiResult<std::string> TitleData(const Session& session, const RecordBuffer& record,
                                 std::string_view text, uint16_t code_page);

// The item's field of that type, or null.
const TaggedField* FindSubField(const RecordBuffer& record, FieldId title, FieldType type);
// Adds the field, or replaces its data.
ApiError SetSubField(RecordBuffer& record, FieldId title, FieldType type, std::string data);
// Deletes the title with the fields that belong to it.
void DeleteTitle(RecordBuffer& record, FieldId title);

}  // namespace ko

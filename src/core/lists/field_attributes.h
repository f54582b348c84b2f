// Attributes that are no more than a field of a record, as the rows of a table:
//
//   constexpr FieldAttribute kFolderFields[] = {
//       {KO_ATTR_NAME, FieldTag::kFolderName},
//       {KO_ATTR_NAME_SIZE, FieldTag::kFolderName, FieldForm::kSize},
//       {KO_ATTR_UNICODE_NAME, FieldTag::kWideName, FieldForm::kValueOrZero},
//       {KO_ATTR_FOLDER_MARK, FieldTag::kRecordFlags, FieldForm::kBit, 0x1000},
//   };
//   if (const auto* field = FindAttribute(kFolderFields, id)) return ReadCurrentField(*field);
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/attribute_value.h"
#include "store/field_tag.h"

namespace ko {

class RecordCursor;

enum class FieldForm : uint8_t {
  kValue,        // The text if the id is a text's, else the number.
  kValueOrZero,  // The same, but an absent field is 0 or empty even if it has no default.
  kSize,         // The field's size in bytes. It cannot be set.
  kBit,          // 1 when the field has the bit, and 0 when it has not or is absent.
};

struct FieldAttribute {
  AttributeId id;
  FieldTag tag;
  FieldForm form = FieldForm::kValue;
  uint32_t bit = 0;
};

// The row with that `id`, or null. The rows may be of any type, such as one that adds a right.
template <typename Table>
constexpr auto FindAttribute(const Table& table, AttributeId id) -> decltype(std::data(table)) {
  for (const auto& row : table) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// A long table that is searched often, in the order of its ids, for FindSortedAttribute. No two of
// its rows may share an id, which HasDistinctIds tells at compile time.
template <typename Row, size_t kRows>
constexpr std::array<Row, kRows> SortById(const Row (&table)[kRows]) {
  std::array<Row, kRows> sorted{};
  std::copy(std::begin(table), std::end(table), sorted.begin());
  std::sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
  return sorted;
}

template <typename Row, size_t kRows>
constexpr bool HasDistinctIds(const std::array<Row, kRows>& sorted) {
  return std::adjacent_find(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) {
           return a.id == b.id;
         }) == sorted.end();
}

// The row with that `id` in a table made by SortById, or null.
template <typename Row, size_t kRows>
constexpr const Row* FindSortedAttribute(const std::array<Row, kRows>& sorted, AttributeId id) {
  const auto found =
      std::lower_bound(sorted.begin(), sorted.end(), id,
                       [](const Row& row, AttributeId wanted) { return row.id < wanted; });
  return found != sorted.end() && found->id == id ? &*found : nullptr;
}

ApiResult<AttributeValue> ReadFieldAttribute(const RecordCursor& record,
                                             const FieldAttribute& attribute);
// Needs the file's lock, and a commit of the record afterwards.
ApiError WriteFieldAttribute(RecordCursor& record, const FieldAttribute& attribute,
                             const AttributeInput& value);

}  // namespace ko

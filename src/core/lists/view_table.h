// The rows of an extended view: for each item its id and a copy of the attributes that are columns,
// so that sorting and searching never go back to the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/lists/list.h"
#include "ko/view.h"

namespace ko {

// Places count the rows from 0 in the view's order. Rows that sort as equals keep the order in
// which they arrived.
class ViewTable {
 public:
  // The cells are read from `source`, which outlives the table.
  explicit ViewTable(List& source);

  size_t size() const { return rows_.size(); }
  ItemId ItemAt(size_t place) const { return rows_[place].item; }
  std::optional<size_t> PlaceOf(ItemId item) const;
  bool HasColumn(AttributeId id) const { return FindColumn(id).has_value(); }
  bool HasSortFields() const { return !sort_keys_.empty(); }

  // An id without a value type answers `kBadColumn`, and nothing changes.
  // Drops all rows. The sort fields remain columns.
  ApiError SetColumns(std::span<const AttributeId> ids);
  // Fills the new cells of the rows that there are, and puts the source back afterwards.
  ApiError AddColumns(std::span<const AttributeId> ids);
  // Makes them columns too. The rows need a `Sort` afterwards.
  ApiError SetSortFields(std::span<const KoSortField> fields);

  // Each makes a row of the source's current item: at the end, or where it sorts.
  void AppendRow();
  ApiResult<size_t> InsertRow();
  void RemoveRow(size_t place);
  void ReleaseRows();
  // For rows that were appended in a walk backwards.
  void ReverseArrival();
  ApiError Sort();

  // The first row from `start` on with that value in the column `id`. Only the search of the first
  // sort field heeds KO_MATCH_PREFIX and KO_MATCH_NEAREST.
  ApiResult<std::optional<size_t>> Search(AttributeId id, const AttributeInput& value,
                                          MatchFlags flags, size_t start) const;

 private:
  // Empty, which sorts first, where the item does not answer the attribute.
  using Cell = std::variant<std::monostate, uint32_t, std::string>;

  // The cells stay where they arrived, so that sorting moves only these two numbers.
  struct Row {
    ItemId item;
    uint32_t slot;
  };
  struct Column {
    AttributeId id;
    ValueType type;
    std::vector<Cell> cells = {};  // by slot
  };
  struct SortKey {
    AttributeId id;
    size_t column;
    int sign;
  };
  class Comparer;

  std::optional<size_t> FindColumn(AttributeId id) const;
  ApiError CheckColumnTypes(std::span<const AttributeId> ids) const;
  void AppendColumns(std::span<const AttributeId> ids);
  Row MakeRow();
  Cell FillCell(const Column& column) const;
  uint16_t TextCodePage(AttributeId id) const;

  List& source_;
  bool converts_header_texts_;
  std::vector<Column> columns_;
  std::vector<SortKey> sort_keys_;
  std::vector<Row> rows_;
  uint32_t slots_used_ = 0;
};

}  // namespace ko

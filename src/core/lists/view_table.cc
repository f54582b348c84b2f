#include "core/lists/view_table.h"

#include <algorithm>
#include <array>

#include "core/session/session.h"
#include "ko/message_attributes.h"

namespace ko {
namespace {

// The lists whose texts come from a message's header, and the texts that are in its code page.
constexpr std::array kHeaderListTypes = {
    KO_OBJECT_MESSAGE,    KO_OBJECT_RECIPIENTS,    KO_OBJECT_ITEMS,
    KO_OBJECT_BARE_LIST,  KO_OBJECT_BOARD_MESSAGE, KO_OBJECT_TYPED_FIELDS,
    KO_OBJECT_ENCLOSURES, KO_OBJECT_RECEIPT,       KO_OBJECT_ARCHIVE};
constexpr std::array kHeaderTexts = {KO_ATTR_LOCATION, KO_ATTR_NAME_COMMENT, KO_ATTR_ON_BEHALF_OF,
                                     KO_ATTR_SENDER,   KO_ATTR_NAME,         KO_ATTR_ITEM_TITLE};

bool IsAmong(std::span<const uint32_t> numbers, uint32_t number) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

uint16_t CodePageOfCells(AttributeId id) {
  return IsUnicodeAttribute(id) ? kCodePageUtf16 : kSessionCodePage;
}

}  // namespace

// Orders cells for the standard algorithms, which cannot fail: it keeps the first failure instead.
class ViewTable::Comparer {
 public:
  explicit Comparer(const ViewTable& table)
      : text_(table.source_.GetSession().Text()), table_(table) {}

  // With KO_MATCH_PREFIX, a text `a` equals every `b` that begins with it.
  int Cells(const Cell& a, const Cell& b, AttributeId id, MatchFlags flags = 0) {
    const auto* text_a = std::get_if<std::string>(&a);
    const auto* text_b = std::get_if<std::string>(&b);
    if (text_a == nullptr || text_b == nullptr) return a < b ? -1 : static_cast<int>(b < a);
    const size_t length = (flags & KO_MATCH_PREFIX) != 0 ? text_a->size() : text_b->size();
    const ApiResult<int> order = text_.CompareStringInCodePage(
        *text_a, std::string_view{*text_b}.substr(0, length), CodePageOfCells(id));
    failure_ = FirstFailure(failure_, order.status());
    return order.value_or(0);
  }

  bool Precedes(const Row& a, const Row& b) {
    for (const SortKey& key : table_.sort_keys_) {
      const std::vector<Cell>& cells = table_.columns_[key.column].cells;
      const int order = key.sign * Cells(cells[a.slot], cells[b.slot], key.id);
      if (order != 0) return order < 0;
    }
    return a.slot < b.slot;
  }

  ApiError failure() const { return failure_; }

 private:
  TextConverter text_;
  const ViewTable& table_;
  ApiError failure_ = ApiError::kOk;
};

ViewTable::ViewTable(List& source)
    : source_(source),
      converts_header_texts_(IsAmong(kHeaderListTypes, source.GetType()) &&
                             !source.GetSession().ForcesCodePage()) {}

std::optional<size_t> ViewTable::PlaceOf(ItemId item) const {
  for (size_t place = 0; place < rows_.size(); ++place) {
    if (rows_[place].item == item) return place;
  }
  return std::nullopt;
}

std::optional<size_t> ViewTable::FindColumn(AttributeId id) const {
  for (size_t column = 0; column < columns_.size(); ++column) {
    if (columns_[column].id == id) return column;
  }
  return std::nullopt;
}

ApiError ViewTable::CheckColumnTypes(std::span<const AttributeId> ids) const {
  const auto has_no_type = [&](AttributeId id) {
    return source_.ValueTypeOf(id) == ValueType::kNone;
  };
  return std::any_of(ids.begin(), ids.end(), has_no_type) ? ApiError::kBadColumn : ApiError::kOk;
}

void ViewTable::AppendColumns(std::span<const AttributeId> ids) {
  for (const AttributeId id : ids) {
    if (!HasColumn(id)) {
      columns_.push_back({id, source_.ValueTypeOf(id), std::vector<Cell>(slots_used_)});
    }
  }
}

ApiError ViewTable::SetColumns(std::span<const AttributeId> ids) {
  KO_RETURN_IF_ERROR(CheckColumnTypes(ids));
  ReleaseRows();
  columns_.clear();
  AppendColumns(ids);
  for (SortKey& key : sort_keys_) {
    AppendColumns(std::array{key.id});
    key.column = *FindColumn(key.id);
  }
  return ApiError::kOk;
}

ApiError ViewTable::AddColumns(std::span<const AttributeId> ids) {
  KO_RETURN_IF_ERROR(CheckColumnTypes(ids));
  const size_t old_count = columns_.size();
  AppendColumns(ids);
  if (rows_.empty() || columns_.size() == old_count) return ApiError::kOk;
  const SavedPosition saved(source_);
  for (const Row& row : rows_) {
    // An item that can no longer be reached answers no attribute.
    if (source_.GoTo(row.item).value_or(kNoItem) == kNoItem) continue;
    for (Column& column : std::span(columns_).subspan(old_count)) {
      column.cells[row.slot] = FillCell(column);
    }
  }
  return ApiError::kOk;
}

ApiError ViewTable::SetSortFields(std::span<const KoSortField> fields) {
  std::vector<AttributeId> ids;
  for (const KoSortField& field : fields) ids.push_back(AttributeId{field.id});
  KO_RETURN_IF_ERROR(AddColumns(ids));
  sort_keys_.clear();
  for (const KoSortField& field : fields) {
    const int sign = static_cast<int8_t>(field.direction) > 0 ? 1 : -1;
    sort_keys_.push_back({field.id, *FindColumn(field.id), sign});
  }
  return ApiError::kOk;
}

ViewTable::Row ViewTable::MakeRow() {
  for (Column& column : columns_) {
    // An allocation that failed may have left the cells of half a row.
    column.cells.resize(slots_used_);
    column.cells.push_back(FillCell(column));
  }
  return {source_.Current(), slots_used_++};
}

ViewTable::Cell ViewTable::FillCell(const Column& column) const {
  if (column.type != ValueType::kText) {
    const ApiResult<uint32_t> number = source_.GetNumber(column.id);
    return number.ok() ? Cell(*number) : Cell();
  }
  ApiResult<std::string> text = source_.GetText(column.id);
  const uint16_t code_page = TextCodePage(column.id);
  if (text.ok() && code_page != kSessionCodePage) {
    text = source_.GetSession().Text().TranslateString(code_page, kSessionCodePage, *text);
  }
  return text.ok() ? Cell(*std::move(text)) : Cell();
}

// The code page from which the current item's text has to be converted, if any.
uint16_t ViewTable::TextCodePage(AttributeId id) const {
  const bool is_subject = id == KO_ATTR_SUBJECT;
  if (!is_subject && !(converts_header_texts_ && IsAmong(kHeaderTexts, id))) {
    return kSessionCodePage;
  }
  const AttributeId item = is_subject ? KO_ATTR_SUBJECT_CODE_PAGE : KO_ATTR_HEADER_CODE_PAGE;
  return static_cast<uint16_t>(source_.GetNumber(item).value_or(kSessionCodePage));
}

void ViewTable::AppendRow() { rows_.push_back(MakeRow()); }

ApiResult<size_t> ViewTable::InsertRow() {
  const Row row = MakeRow();
  Comparer compare(*this);
  const auto place = std::partition_point(
      rows_.begin(), rows_.end(), [&](const Row& other) { return compare.Precedes(other, row); });
  KO_RETURN_IF_ERROR(compare.failure());
  const auto index = static_cast<size_t>(place - rows_.begin());
  rows_.insert(place, row);
  return index;
}

void ViewTable::RemoveRow(size_t place) {
  for (Column& column : columns_) column.cells[rows_[place].slot] = Cell();
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(place));
}

void ViewTable::ReleaseRows() {
  for (Column& column : columns_) column.cells.clear();
  rows_.clear();
  slots_used_ = 0;
}

void ViewTable::ReverseArrival() {
  for (Column& column : columns_) std::reverse(column.cells.begin(), column.cells.end());
  for (Row& row : rows_) row.slot = slots_used_ - 1 - row.slot;
  std::reverse(rows_.begin(), rows_.end());
}

ApiError ViewTable::Sort() {
  if (!HasSortFields()) return ApiError::kOk;
  Comparer compare(*this);
  std::stable_sort(rows_.begin(), rows_.end(),
                   [&](const Row& a, const Row& b) { return compare.Precedes(a, b); });
  return compare.failure();
}

ApiResult<std::optional<size_t>> ViewTable::Search(AttributeId id, const AttributeInput& value,
                                                   MatchFlags flags, size_t start) const {
  const std::optional<size_t> column = FindColumn(id);
  if (!column || start >= rows_.size()) return std::optional<size_t>();
  const std::vector<Cell>& cells = columns_[*column].cells;
  const ValueType type = columns_[*column].type;
  const Cell sought = type == ValueType::kText       ? Cell(std::string(value.Text()))
                      : type == ValueType::kNumber16 ? Cell(uint32_t{value.Number16()})
                                                     : Cell(value.Number());
  const bool sorted = HasSortFields() && sort_keys_.front().id == id;
  Comparer compare(*this);
  const auto order = [&](const Cell& cell, const Row& row) {
    return compare.Cells(cell, cells[row.slot], id, sorted ? flags : 0);
  };
  const auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(start);
  const auto first_not_before = [&](const Cell& cell) {
    return std::partition_point(begin, rows_.end(), [&](const Row& row) {
      return sort_keys_.front().sign * order(cell, row) > 0;
    });
  };
  const auto is_sought = [&](const Row& row) { return order(sought, row) == 0; };

  auto found = sorted ? first_not_before(sought) : std::find_if(begin, rows_.end(), is_sought);
  if (sorted && (flags & KO_MATCH_NEAREST) != 0) {
    if (found == rows_.end()) found = first_not_before(cells[rows_.back().slot]);
  } else if (found != rows_.end() && !is_sought(*found)) {
    found = rows_.end();
  }
  KO_RETURN_IF_ERROR(compare.failure());
  if (found == rows_.end()) return std::optional<size_t>();
  return std::optional(static_cast<size_t>(found - rows_.begin()));
}

}  // namespace ko

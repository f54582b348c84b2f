#include "store/io/statistics_layout.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace ko {
namespace {

// One letter for each field of a table: see FieldOfLetter.
constexpr std::array<std::string_view, kStatisticTableCount> kStatisticTables = {
    "hhhhhhh",                       // 1
    "hhstssssbaaAaaAaaAaaA",         // 2
    "hhssssssSSSsSsSSsss",           // 3
    "hhAAAAAAAAAAAAAAAAbababb",      // 4
    "hhaAaaAaAaaaaAAAAAAAaa",        // 5
    "hhssaaaaaaabAAAAaAa",           // 6
    "hhstssaAAaAaAAAsaAaAsSbbaaaa",  // 7
    "hhssaAAAaAAaAaAAaAASbbaaaa",    // 8
    "hhstssaAAAsbsaaab",             // 9
    "hhstssaAAAsbsaab",              // 10
    "hhssssSSSSSSSSSSss",            // 11
};

constexpr int kStatisticBase = 16;

// A search for a line stops when no more than this is left of the log.
constexpr size_t kStatisticsTailSize = 16;

constexpr StatisticField FieldOfLetter(char letter) {
  switch (letter) {
    case 'h':
      return {2, StatisticKind::kSet};
    case 's':
      return {4, StatisticKind::kSet};
    case 'S':
      return {8, StatisticKind::kSet};
    case 'a':
      return {4, StatisticKind::kSum};
    case 'A':
      return {8, StatisticKind::kSum};
    case 'b':
      return {4, StatisticKind::kBits};
    default:
      return {20, StatisticKind::kText};
  }
}

// The width of these fields, each with the separator that follows it.
constexpr size_t WidthOfFields(std::string_view letters) {
  size_t width = 0;
  for (const char letter : letters) width += FieldOfLetter(letter).width() + 1;
  return width;
}

constexpr StatisticField FieldAt(std::string_view letters, size_t index) {
  StatisticField field = FieldOfLetter(letters[index]);
  field.column = WidthOfFields(letters.substr(0, index));
  return field;
}

// Every line begins with these two.
constexpr StatisticField kTableNumberField = FieldAt(kStatisticTables[0], 0);
constexpr StatisticField kLineLengthField = FieldAt(kStatisticTables[0], 1);

std::string_view LettersOfTable(int table) {
  return kStatisticTables[static_cast<size_t>(table - 1)];
}

// The line ends in two characters where the last separator would be.
size_t LineLengthOfTable(int table) { return WidthOfFields(LettersOfTable(table)) + 1; }

}  // namespace

Result<StatisticField> FindStatisticField(StatisticId id) {
  const int table = TableOf(id);
  if (table < 1 || table > kStatisticTableCount) return Status::kBadStatisticTable;

  const std::string_view letters = LettersOfTable(table);
  const size_t number = static_cast<uint8_t>(id);
  const size_t line_end = letters.size() + 1;  // has a number like a field
  if (number < 1 || number > line_end) return Status::kBadStatisticField;
  if (number == line_end) return Status::kBadStatisticSize;

  const StatisticField field = FieldAt(letters, number - 1);
  if (field.size != sizeof(uint32_t) && field.size != sizeof(uint64_t)) {
    return Status::kBadStatisticSize;
  }
  return field;
}

std::optional<size_t> FindStatisticsLine(std::string_view log, int table) {
  for (size_t line = 0; line + kStatisticsTailSize < log.size();) {
    const auto length = static_cast<size_t>(ReadStatistic(log, line, kLineLengthField));
    if (length == 0 || length > log.size() - line) break;
    if (ReadStatistic(log, line, kTableNumberField) == static_cast<uint64_t>(table)) {
      if (length < LineLengthOfTable(table)) break;
      return line;
    }
    line += length;
  }
  return std::nullopt;
}

uint64_t ReadStatistic(std::string_view log, size_t line, StatisticField field) {
  std::string_view digits = log.substr(line + field.column, field.width());
  while (digits.starts_with(' ')) digits.remove_prefix(1);
  uint64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, kStatisticBase);
  return value;
}

void WriteStatistic(std::string& log, size_t line, StatisticField field, uint64_t value) {
  if (field.size == sizeof(uint32_t)) value = static_cast<uint32_t>(value);
  std::string text(field.width(), ' ');
  char* const end = text.data() + text.size();
  std::rotate(text.data(), std::to_chars(text.data(), end, value, kStatisticBase).ptr, end);
  log.replace(line + field.column, text.size(), text);
}

}  // namespace ko

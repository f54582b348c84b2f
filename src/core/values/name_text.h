// Names between their stored form and the forms in which they are shown and typed.
//
// A stored name is a row of parts, each with its terminator: "Doe\0Jane\0", the last name first.
// Where a function takes one, the final terminator may be missing. All other texts have none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ko {

// "Jane\0Ann\0" gives "Jane Ann".
std::string JoinPartsWithBlanks(std::string_view parts, uint16_t code_page);
// "Doe\0Jane\0Ann\0" gives "Doe, Jane Ann".
std::string JoinNamePartsLastFirst(std::string_view parts, uint16_t code_page);
// "Doe\0Jane\0Ann\0" gives "Jane Ann Doe".
std::string JoinNamePartsFirstLast(std::string_view parts, uint16_t code_page);

// The stored form of " Doe , Jane ": "Doe\0Jane\0". A text without a comma makes one part.
std::string SplitAtComma(std::string_view text, uint16_t code_page);

struct SplitName {
  std::string parts;
  bool swapped = false;
};
// The stored form of "Jane van Doe" when its last name has two `words`: "van Doe\0Jane\0". A text
// with a comma, or with no word left for the first name, makes one part and is not swapped.
SplitName SplitTrailingWords(std::string_view text, uint16_t code_page, size_t words);

// The rest is for 8-bit texts only.

// As the joins above, but of the first two parts alone.
std::string JoinPairLastFirst(std::string_view parts);
std::string JoinPairFirstLast(std::string_view parts);

// "Smith, John fax#12" gives "John Smith Fax#12".
std::string FormatDisplayName(std::string_view name);

std::string QuoteText(std::string_view text);

// Where `pattern` first stands in `text`, whatever the case of the letters A-Z.
std::optional<size_t> FindTextNoCase(std::string_view text, std::string_view pattern);

}  // namespace ko

// Numbers in the small text files that people and other programs write into a post office.
#pragma once

#include <cstdint>
#include <string_view>

namespace ko {

constexpr bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Removes the digits at the start of `text`, and answers them.
std::string_view TakeDigits(std::string_view& text);

// Removes white space, a sign and digits from the start of `text`. The number is 0 without digits,
// and stops growing at the limits of its type, so that a huge one never passes for a small one.
int32_t TakeNumber(std::string_view& text);

inline int32_t LeadingNumber(std::string_view text) { return TakeNumber(text); }

}  // namespace ko

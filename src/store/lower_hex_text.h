// Numbers as the store writes them into file names and log lines.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace ko {

// Without leading zeros.
inline std::string LowerHexText(uint32_t number) {
  std::array<char, 2 * sizeof number> digits{};
  char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), number, 16).ptr;
  return {digits.data(), end};
}

}  // namespace ko

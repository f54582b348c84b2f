#include "core/values/hex_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ko {

std::string BytesToHexText(ByteView bytes) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const uint8_t byte : bytes) {
    text += kDigits[byte / kDigits.size()];
    text += kDigits[byte % kDigits.size()];
  }
  return text;
}

std::string NumberToHexText(uint32_t number) {
  std::array<uint8_t, sizeof number> bytes{};
  StoreU32(bytes, 0, number);
  std::reverse(bytes.begin(), bytes.end());
  return BytesToHexText(bytes);
}

}  // namespace ko

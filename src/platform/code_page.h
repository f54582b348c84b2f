// One encoding of text. The engine uses these through platform/intl.h, which states the contracts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace ko {

// Stands for a character that cannot be read, or that the target lacks.
inline constexpr char16_t kMissingCharacter = u'?';

constexpr bool IsHighSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xD800; }
constexpr bool IsLowSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xDC00; }

class CodePage {
 public:
  virtual ~CodePage() = default;

  virtual std::u16string Decode(ByteView text) const = 0;
  virtual Bytes Encode(std::u16string_view units) const = 0;
  virtual void Normalize(MutableByteView text) const = 0;
  virtual int Compare(ByteView a, ByteView b) const = 0;
  virtual uint16_t HighestCharacter() const = 0;

  // The size of `text` without a character that is cut off at its end.
  virtual size_t WholeCharacters(ByteView text) const = 0;

 protected:
  // Orders two runs of values, the shorter one padded with zeros.
  template <typename ValueOfA, typename ValueOfB>
  static int ComparePadded(size_t count_a, ValueOfA a, size_t count_b, ValueOfB b) {
    for (size_t i = 0; i < std::max(count_a, count_b); ++i) {
      const unsigned from_a = i < count_a ? a(i) : 0U;
      const unsigned from_b = i < count_b ? b(i) : 0U;
      if (from_a != from_b) return from_a < from_b ? -1 : 1;
    }
    return 0;
  }
};

// The code page of that number, which lives as long as the process; null when it is not known.
const CodePage* FindCodePage(uint16_t number);

// Tells what one or two bytes stand for, if they are exactly one character.
using CharacterDecoder = std::function<std::optional<char16_t>(ByteView)>;

// The system's decoder for a code page; empty when the system has none.
CharacterDecoder SystemCharacterDecoder(uint16_t number);

// Asks `decoder` once about every character of a single-byte or double-byte code page.
std::unique_ptr<CodePage> MakeTableCodePage(const CharacterDecoder& decoder);

std::unique_ptr<CodePage> MakeUtf16CodePage();

}  // namespace ko

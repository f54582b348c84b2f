// The terms with which a caller limits an index to a range, or looks for an entry in it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <variant>
#include <vector>

#include "platform/bytes.h"

namespace ko {

// How an entry's value must stand to the term's. Modes speak of values, not of positions, so they
// mean the same on a descending part.
enum class MatchMode : uint16_t {
  kBelow = 1,
  kAtOrBelow = 2,
  kEqual = 3,
  kAtOrAbove = 4,
  kAbove = 5,
};

// One condition on one part of a key.
struct SearchKey {
  static SearchKey Number(uint16_t part, uint32_t number, MatchMode mode = MatchMode::kEqual) {
    return {part, mode, number};
  }

  // The text is in the session's code page, or in UTF-16 for such a part. A hashed part takes the
  // text too; a terminator changes its hash, but never the order of a plain text part.
  static SearchKey Text(uint16_t part, ByteView text, MatchMode mode = MatchMode::kEqual) {
    return {part, mode, ToBytes(text)};
  }

  uint16_t part = 0;
  MatchMode mode = MatchMode::kEqual;
  std::variant<uint32_t, Bytes> value;
};

using SearchKeys = std::vector<SearchKey>;

// The terms for the keys that begin with these numbers: `KeyStartsWith({folder, serial})`.
inline SearchKeys KeyStartsWith(std::initializer_list<uint32_t> numbers) {
  SearchKeys terms;
  for (const uint32_t number : numbers) {
    terms.push_back(SearchKey::Number(static_cast<uint16_t>(terms.size()), number));
  }
  return terms;
}

}  // namespace ko

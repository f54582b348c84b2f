// A key in memory, with its texts whole.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/bytes.h"

namespace ko {

// A number part, hashed or not, uses `number`, and a text part `text`.
struct KeyValue {
  uint32_t number = 0;
  Bytes text = {};

  friend bool operator==(const KeyValue&, const KeyValue&) = default;
};

// One value for each part of the definition. A search may use only the first few.
using Key = std::vector<KeyValue>;
using KeyView = std::span<const KeyValue>;

}  // namespace ko

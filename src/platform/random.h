// Random bytes from the system's source. No state is kept, so a forked child repeats nothing.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"

namespace ko {

void FillRandom(MutableByteView buffer);

inline uint32_t RandomU32() {
  uint32_t value = 0;
  std::array<uint8_t, sizeof value> bytes{};
  FillRandom(bytes);
  for (const uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

}  // namespace ko

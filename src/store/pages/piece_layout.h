// The stored form of a record piece: a header, slots of a tag and a value, and a check value. The
// page layer needs it for the records on page 0 and to place pieces so that no slot spans pages.
#pragma once

#include <cstdint>

#include "store/pages/check_value.h"

namespace ko {

inline constexpr uint16_t kPieceMagic = 0xF001;

inline constexpr uint32_t kPieceLengthOffset = 2;  // u16: the bytes from the type to the last slot
inline constexpr uint32_t kPieceTypeOffset = 4;    // u16
inline constexpr uint32_t kPieceIdOffset = 6;      // u32
inline constexpr uint32_t kPieceFlagsOffset = 10;  // u32
inline constexpr uint32_t kPieceHeaderSize = 14;

inline constexpr uint32_t kSlotValueOffset = 2;  // u32, after the u16 tag
inline constexpr uint32_t kSlotSize = 6;

// The space that a piece takes, with its check value.
constexpr uint32_t PieceSize(uint32_t slots) {
  return kPieceHeaderSize + slots * kSlotSize + kCheckValueSize;
}

}  // namespace ko

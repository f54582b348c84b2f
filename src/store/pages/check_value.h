// The store's two checksums. A check value is a complemented CRC-16 (polynomial 0x1021, from
// 0xFFFF, not reflected) and guards pages, record pieces and blocks; CRC-32 makes ids and hashes.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/bytes.h"

namespace ko {

inline constexpr uint32_t kCheckValueSize = 2;
inline constexpr uint16_t kCrc16Start = 0xFFFF;

// The check value of a range that arrives in pieces.
class CheckValue {
 public:
  void Add(ByteView bytes);
  uint16_t value() const { return static_cast<uint16_t>(~crc_); }

 private:
  uint16_t crc_ = kCrc16Start;
};

// The value that is stored, little-endian, after a record piece or a block.
uint16_t CheckValueOf(ByteView bytes);

// A page keeps its value in its first two bytes, summed from its last byte downwards.
void SetPageCheckValue(MutableByteView page);
bool VerifyPageCheckValue(ByteView page);  // true when the page is intact

// The CRC-16 register after `bytes`, taken from the first up or from the last down, by tables or by
// carry-less multiplication; each way gives the same. Nullopt for a way that the processor lacks.
enum class Crc16Way : uint8_t { kTables, kFolding };
enum class Crc16Order : uint8_t { kFromFirst, kFromLast };
std::optional<uint16_t> Crc16UpdateBy(Crc16Way way, uint16_t crc, ByteView bytes, Crc16Order order);

inline constexpr uint32_t kCrc32Start = 0xFFFFFFFF;

// The reflected CRC-32 of IEEE 802.3, without the final inversion.
uint32_t Crc32Update(ByteView bytes, uint32_t crc = kCrc32Start);

}  // namespace ko

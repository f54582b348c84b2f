#include "store/pages/check_value.h"

#include <array>
#include <cstddef>

namespace ko {
namespace {

constexpr uint16_t kCrc16Polynomial = 0x1021;
constexpr uint32_t kCrc32Polynomial = 0xEDB88320;

// The CRC-16 takes this many bytes in one step, whose look-ups do not wait for each other.
constexpr size_t kCrc16Stride = 16;

// Entry [n][b] is what the byte b leaves in the register once n more bytes have followed it.
constexpr auto kCrc16Tables = [] {
  std::array<std::array<uint16_t, 256>, kCrc16Stride> tables{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte << 8;
    for (auto& table : tables) {
      for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ ((crc & 0x8000) ? kCrc16Polynomial : 0);
      table[byte] = static_cast<uint16_t>(crc);
    }
  }
  return tables;
}();

constexpr auto kCrc32Table = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ ((crc & 1) ? kCrc32Polynomial : 0);
    table[byte] = crc;
  }
  return table;
}();

template <typename Iterator>
uint16_t Crc16Update(uint16_t crc, Iterator bytes, size_t count) {
  for (; count >= kCrc16Stride; count -= kCrc16Stride) {
    const uint16_t first = kCrc16Tables[kCrc16Stride - 1][*bytes++ ^ crc >> 8];
    const uint16_t second = kCrc16Tables[kCrc16Stride - 2][*bytes++ ^ (crc & 0xFF)];
    uint16_t others = 0;
    for (size_t i = 3; i <= kCrc16Stride; ++i) others ^= kCrc16Tables[kCrc16Stride - i][*bytes++];
    crc = first ^ second ^ others;
  }
  for (; count > 0; --count) {
    crc = static_cast<uint16_t>(crc << 8 ^ kCrc16Tables[0][*bytes++ ^ crc >> 8]);
  }
  return crc;
}

uint16_t PageCheckValueOf(ByteView page) {
  const ByteView covered = page.subspan(kCheckValueSize);
  return static_cast<uint16_t>(~Crc16Update(kCrc16Start, covered.rbegin(), covered.size()));
}

}  // namespace

void CheckValue::Add(ByteView bytes) { crc_ = Crc16Update(crc_, bytes.begin(), bytes.size()); }

uint16_t CheckValueOf(ByteView bytes) {
  CheckValue check;
  check.Add(bytes);
  return check.value();
}

void SetPageCheckValue(MutableByteView page) { StoreU16(page, 0, PageCheckValueOf(page)); }

bool VerifyPageCheckValue(ByteView page) { return LoadU16(page) == PageCheckValueOf(page); }

uint32_t Crc32Update(ByteView bytes, uint32_t crc) {
  for (const uint8_t byte : bytes) crc = kCrc32Table[(crc ^ byte) & 0xFF] ^ crc >> 8;
  return crc;
}

}  // namespace ko

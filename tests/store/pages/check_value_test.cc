/*
 * Checks the 16-bit check value of byte ranges and pages, and the 32-bit one, against fixed
 * answers. The fast ways of working the 16-bit register are then compared with a slow loop that
 * goes bit by bit, so the answers pin the format while the loop covers many lengths, starting
 * registers and both byte orders.
 */
#include "store/pages/check_value.h"

#include <gtest/gtest.h>

#include "store/pages/page_layout.h"
#include "support/sample_bytes.h"

namespace ko::test {
namespace {

TEST(CheckValueTest, RangesGiveTheKnownAnswersHoweverTheyAreCut) {
  EXPECT_EQ(CheckValueOf(AsBytes("123456789")), 0xD64E);
  EXPECT_EQ(CheckValueOf(FromHex("07f005004d61696c0000")), 0x8D9A);
  EXPECT_EQ(CheckValueOf(FromHex("0ff0010000004100")), 0x43C6);

  const Bytes piece = FromHex("01f01600d200e903000000020000d80001000000ca0065000003");
  // The first and last cuts leave one part empty, which must not move the register.
  for (size_t cut = 0; cut <= piece.size(); ++cut) {
    CheckValue check;
    check.Add(ByteView(piece).first(cut));
    check.Add(ByteView(piece).subspan(cut));
    EXPECT_EQ(check.value(), 0x6AB5) << cut;
  }
}

TEST(CheckValueTest, PagesGiveTheKnownAnswersAndNoticeEveryFlippedBit) {
  PageImage page{};
  SetPageCheckValue(page);
  // The value sits in the first two bytes, and a page of zeros does not have the value zero.
  EXPECT_EQ(LoadU16(page), 0xBB48);

  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i % 251);
  SetPageCheckValue(page);
  EXPECT_EQ(LoadU16(page), 0x071A);
  EXPECT_TRUE(VerifyPageCheckValue(page));

  // This includes the bits of the stored value itself.
  for (size_t bit = 0; bit < page.size() * 8; ++bit) {
    PageImage damaged = page;
    damaged[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
    ASSERT_FALSE(VerifyPageCheckValue(damaged)) << bit;
  }
}

// The register bit by bit, as the polynomial defines it.
uint16_t Crc16BitByBit(uint16_t crc, ByteView bytes, Crc16Order order) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t byte = bytes[order == Crc16Order::kFromFirst ? i : bytes.size() - 1 - i];
    crc ^= static_cast<uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      // The cast drops the bit shifted out: 0x8000 becomes 0x10000, then 0x11021, and 0x1021
      // stays.
      crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? crc << 1 ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

TEST(CheckValueTest, EveryWayGivesTheRegisterOfEveryLengthInEitherOrder) {
  const Bytes noise = NoiseBytes(kPageSize + 100);
  bool folded = false;
  for (const Crc16Way way : {Crc16Way::kTables, Crc16Way::kFolding}) {
    for (const Crc16Order order : {Crc16Order::kFromFirst, Crc16Order::kFromLast}) {
      for (size_t length = 0; length <= noise.size(); ++length) {
        // Starting anywhere in the bytes, and with any register.
        const ByteView bytes = ByteView(noise).subspan(length % 7, length - length % 7);
        // The odd factor gives different registers to lengths that differ by less than 65536.
        const auto start = static_cast<uint16_t>(length * 40503);
        const std::optional<uint16_t> crc = Crc16UpdateBy(way, start, bytes, order);
        // No value means that this processor lacks the way.
        if (!crc) break;
        folded = folded || way == Crc16Way::kFolding;
        ASSERT_EQ(*crc, Crc16BitByBit(start, bytes, order))
            << static_cast<int>(way) << " " << static_cast<int>(order) << " " << length;
      }
    }
  }
#if defined(__x86_64__)
  EXPECT_TRUE(folded);  // every processor of this kind multiplies without carries
#endif
}

TEST(CheckValueTest, Crc32GivesTheKnownAnswers) {
  // The complement of the usual CRC-32 check value 0xCBF43926: the register comes back without a
  // final inversion.
  EXPECT_EQ(Crc32Update(AsBytes("123456789")), 0x340BC6D9u);
  EXPECT_EQ(Crc32Update(FromHex("1e140a0001035000e903000000000004")), 0xD88110C0u);
  // With no bytes the given register is handed back.
  EXPECT_EQ(Crc32Update({}, 77), 77u);
}

}  // namespace
}  // namespace ko::test

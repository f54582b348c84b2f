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
  EXPECT_EQ(LoadU16(page), 0xBB48);

  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i % 251);
  SetPageCheckValue(page);
  EXPECT_EQ(LoadU16(page), 0x071A);
  EXPECT_TRUE(VerifyPageCheckValue(page));

  for (size_t bit = 0; bit < page.size() * 8; ++bit) {
    PageImage damaged = page;
    damaged[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
    ASSERT_FALSE(VerifyPageCheckValue(damaged)) << bit;
  }
}

TEST(CheckValueTest, Crc32GivesTheKnownAnswers) {
  EXPECT_EQ(Crc32Update(AsBytes("123456789")), 0x340BC6D9u);
  EXPECT_EQ(Crc32Update(FromHex("1e140a0001035000e903000000000004")), 0xD88110C0u);
  EXPECT_EQ(Crc32Update({}, 77), 77u);
}

}  // namespace
}  // namespace ko::test

/*
 * Covers substrings of a counted string, a sorted array of unique keys, and the translation of
 * message flags between stored and API bits. The tests are independent of each other and need no
 * session.
 */
#include <gtest/gtest.h>

#include "core/values/arrays.h"
#include "core/values/counted_string.h"
#include "core/values/message_flags.h"

namespace ko::test {
namespace {

TEST(SubStringTest, CoversWhatLiesInsideTheText) {
  const struct {
    int32_t position, length;
    std::string_view covered;
  } cases[] = {{-3, 2, "de"}, {6, 5, ""}, {2, -1, "cdef"}, {4, 9, "ef"}, {-99, 2, "ab"}};
  CountedString text = "abcdef";
  // A negative position counts from the end, so -3 starts at d, and one too far back starts at a.
  // A length of -1 runs to the end.
  for (const auto& c : cases) EXPECT_EQ(Sub(text, c.position, c.length).Text(), c.covered);

  EXPECT_EQ(Sub(text, 2, 2).Assign("XYZ").Text(), "XYZ");
  EXPECT_EQ(text, "abXYZef");
}

TEST(SortedKeyArrayTest, KeepsEachKeyOnceAndStepsOnlyFromAKeyThatItHolds) {
  SortedKeyArray keys;
  EXPECT_EQ(keys.First(), std::nullopt);
  EXPECT_EQ(keys.Last(), std::nullopt);
  // The largest key goes in first and must still come out last, which a signed comparison would
  // get wrong.
  for (const uint32_t key : {0x80000000U, 10U, 20U, 10U}) keys.InsertIfAbsent(key);

  EXPECT_EQ(keys.Count(), 3);
  EXPECT_EQ(keys.First(), 10);
  EXPECT_EQ(keys.Last(), 0x80000000);
  EXPECT_EQ(keys.Next(10), 20);
  EXPECT_EQ(keys.Next(0x80000000), std::nullopt);
  EXPECT_EQ(keys.Prev(20), 10);
  EXPECT_EQ(keys.Prev(10), std::nullopt);
  for (const uint32_t absent : {5U, 15U, 25U, 0x80000001U}) {
    EXPECT_EQ(keys.Next(absent), std::nullopt) << absent;
    EXPECT_EQ(keys.Prev(absent), std::nullopt) << absent;
  }
}

TEST(MessageFlagsTest, EightBitsCrossInBothDirections) {
  const std::pair<uint32_t, uint16_t> forms[] = {{0x1, 0x8000},  {0x100, 0x1},    {0x200, 0x40},
                                                 {0x400, 0x2},   {0x800, 0x4},    {0x1000, 0x8},
                                                 {0x2000, 0x10}, {0x100000, 0x20}};
  for (const auto& [stored, api] : forms) {
    EXPECT_EQ(ConvertStoredFlags(stored), api);
    EXPECT_EQ(ConvertApiFlags(api), stored);
  }
  // Bits without a partner are dropped: the eight stored bits of the table add up to 0x103F01.
  EXPECT_EQ(ConvertApiFlags(ConvertStoredFlags(0xFFFFFFFF)), 0x103F01);
}

}  // namespace
}  // namespace ko::test

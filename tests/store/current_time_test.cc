/*
 * Pins the store's clock-based values by stopping time at one instant: packed dates and times, day
 * numbers, and ids made from the current second.
 */
#include "store/current_time.h"

#include <gtest/gtest.h>

#include "store/unique_id.h"
#include "support/fake_clock.h"

namespace ko::test {
namespace {

TEST(CurrentTimeTest, ShowsTheLocalTimeOrZeros) {
  FakeClock clock({2007, 12, 31, 23, 4, 5});
  clock.set_local_offset(kMillisecondsPerHour);
  // One hour of offset carries 23:04:05 over into the new year. The bytes are the year less 1900,
  // the month and the day, so 2008 gives 0x6C.
  EXPECT_EQ(CurrentDate(), 0x6C0101U);
  EXPECT_EQ(CurrentTime(), 0x000405U);
  EXPECT_EQ(DateText() + " " + TimeText(), "08/01/01 00:04:05");

  clock.set_local_offset(std::nullopt);
  EXPECT_EQ(CurrentDateAndTime(), Db6Time{});
  EXPECT_EQ(DateText() + " " + TimeText(), "00/00/00 00:00:00");
}

TEST(CurrentTimeTest, DayNumbersCountFrom1978) {
  // A year byte of 0 counts as 2000, just like 0x64, and a month of 0 or 13 gives day 0.
  const std::pair<uint32_t, int32_t> cases[] = {
      {0x4E0101, 0},    {0x50021D, 789},  {0x500301, 790}, {0x510101, 1096},
      {0x640101, 8035}, {0x000101, 8035}, {0x640001, 0},   {0x640D01, 0},
  };
  for (const auto& [date, day] : cases) EXPECT_EQ(DayNumber(date), day) << std::hex << date;
}

TEST(UniqueIdTest, DependsOnItsInputAndTheSecond) {
  FakeClock clock({1980, 3, 1, 10, 20, 30});
  clock.Advance(999);
  EXPECT_EQ(MakeUniqueId(0x04000000, 1001), 0xD88110C0U);
  EXPECT_EQ(MakeUniqueIdFromName("Post Office"), 0xFC26B9FEU);
  clock.Advance(1);
  EXPECT_NE(MakeUniqueId(0x04000000, 1001), 0xD88110C0U);
}

}  // namespace
}  // namespace ko::test

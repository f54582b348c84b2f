/*
 * Checks dates packed as day, month and year byte, times packed as hour, minute and second, and
 * the regional formats of both. The year byte counts from 1900, except that 0 also means 2000. A
 * FakeClock decides what SetToday, SetNow and Now see, so it must exist before they are called.
 */
#include "core/values/packed_date.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace ko::test {
namespace {

PackedDate DateOf(uint32_t day, uint32_t month, uint32_t year_byte) {
  return PackedDate(day | month << 8 | year_byte << 16);
}

TEST(PackedDateTest, EveryDayFrom1978IsOneAfterTheDayBefore) {
  FakeClock clock({1978, 1, 1, 12});
  // 36500 days reach into December 2077, so year bytes well past 99 are covered.
  for (int32_t days = 0; days < 100 * 365; ++days) {
    PackedDate today;
    today.SetToday();
    ASSERT_EQ(today.DayNumber(), days) << today.Format();
    clock.Advance(kMillisecondsPerDay);
  }
}

TEST(PackedDateTest, BothYearBytesOf2000AreTheSameYear) {
  // 22 years of 365 days and the 5 leap days from 1980 to 1996 make 8035.
  EXPECT_EQ(DateOf(1, 1, 0).DayNumber(), 8035);
  EXPECT_EQ(DateOf(31, 12, 99).DayDifference(DateOf(1, 1, 0)), -1);
  EXPECT_EQ(DateOf(1, 3, 100).DayDifference(DateOf(28, 2, 0)), 2);
  EXPECT_EQ(DateOf(1, 3, 0).Format({.short_date_picture = "M/d/yyyy"}), "3/1/2000");
  // There is no month 13, and the result is 0, the same number as for 1 January 1978.
  EXPECT_EQ(DateOf(1, 13, 99).DayNumber(), 0);
}

TEST(PackedDateTest, ADateFollowsTheRegionalPicture) {
  const std::pair<std::string, std::string> cases[] = {
      {"MM/dd/yy", "03/07/03"}, {"dd.MM.yyyy", "07.03.2003"}, {"M/d/yy", "3/7/03"},
      {"M/dd/yy", "3/07/03"},   {"yyyy-MM-dd", "2003-03-07"}, {"", "3/7/03"},
      {"yy.dd.MM", "03.03.07"},
  };
  for (const auto& [picture, text] : cases) {
    EXPECT_EQ(DateOf(7, 3, 103).Format({.short_date_picture = picture}), text);
  }
}

TEST(PackedDateTest, ATimeFollowsTheRegionalClock) {
  EXPECT_EQ(FormatTimeOfDay({}, 13, 5), "01:05 PM");
  EXPECT_EQ(FormatTimeOfDay({}, 0, 30), "12:30 AM");
  EXPECT_EQ(FormatTimeOfDay({}, 12, 0), "12:00 PM");
  EXPECT_EQ(FormatTimeOfDay({.clock_of_24_hours = true, .time_separator = "%"}, 13, 5), "13%05");
  EXPECT_EQ(FormatTimeOfDay({.hours_with_leading_zero = false}, 13, 5), "1:05 PM");
  EXPECT_EQ(FormatTimeOfDay({.day_text_first = true, .morning_text = "vm"}, 1, 5), "vm 01:05");
}

TEST(PackedDateTest, NowIsTheLocalTimeOrAllZero) {
  FakeClock clock({1996, 12, 25, 23, 59, 58});
  const PackedDateTime now = PackedDateTime::Now();
  // 0x60, 0x0C and 0x19 are 96, 12 and 25.
  EXPECT_EQ(now.date.Packed(), 0x600C19);
  EXPECT_EQ(now.time.Packed(), 0x173B3A);
  EXPECT_EQ(now.Format({}), "12/25/96 11:59 PM");

  clock.set_local_offset(std::nullopt);
  // The copy starts with a real time, so the zero shows that SetNow overwrites it when the local
  // offset is unknown.
  PackedTime time = now.time;
  time.SetNow();
  EXPECT_EQ(time.Packed(), 0);
}

}  // namespace
}  // namespace ko::test

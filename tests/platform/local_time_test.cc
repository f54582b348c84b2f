/*
 * Checks the conversion between a moment and the packed local time that is stored, with a fake
 * clock supplying the offset and the date.
 */
#include "platform/local_time.h"

#include "support/fake_clock.h"
#include "support/status_matchers.h"

namespace ko::test {
namespace {

TEST(LocalTimeTest, TheStoredFormHoldsLocalTimeToTheSecond) {
  FakeClock clock;
  clock.set_local_offset(2 * kMillisecondsPerHour);
  // Two hours ahead it is already 1 March. 0x640301 holds the year as 0x64, 100 after 1900, then
  // month and day. The 678 ms are lost on the way back, and year byte 0 is read as 2000 too.
  const TimeValue moment{951'865'445'678};  // 29 February 2000, 23:04:05.678 UTC
  EXPECT_THAT(qvGetDateTime(moment), IsOkAndHolds(DateTime{2000, 3, 1, 1, 4, 5, 678}));
  EXPECT_THAT(qvConvertToDB6(moment), IsOkAndHolds(Db6Time{0x640301, 0x010405}));
  EXPECT_THAT(qvConvertFromDB6({0x640301, 0x010405}), IsOkAndHolds(TimeValue{951'865'445'000}));
  EXPECT_THAT(qvConvertFromDB6({0x000301, 0x010405}), IsOkAndHolds(TimeValue{951'865'445'000}));
}

TEST(LocalTimeTest, WhatCannotBeIsRefused) {
  FakeClock clock;
  for (const DateTime& impossible : {DateTime{2001, 2, 29},
                                     {2100, 2, 29},
                                     {2001, 13, 1},
                                     {2001, 0, 1},
                                     {2001, 1, 0},
                                     {2001, 1, 1, 24},
                                     {2001, 1, 1, 0, 60},
                                     {2001, 1, 1, 0, 0, 60}}) {
    EXPECT_THAT(qvConvertFromDB6(PackDb6(impossible)), FailsWith(PlatformStatus::kBadTime));
  }
  // The year is one byte counted from 1900, so 2156 would need 256.
  for (const int year : {1977, 2156}) {
    clock.Set({year, 6, 1});
    EXPECT_THAT(qvConvertToDB6(clock.Now()), FailsWith(PlatformStatus::kBadTime));
  }
  clock.set_local_offset(std::nullopt);
  EXPECT_THAT(qvGetDateTime({}), FailsWith(PlatformStatus::kBadTime));
}

}  // namespace
}  // namespace ko::test

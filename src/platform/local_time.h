// Moments as the local calendar and clock show them, and the six-byte form in which they are
// stored.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/platform_status.h"

namespace ko {

struct DateTime {
  int year = 0;   // in full
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  friend constexpr bool operator==(const DateTime&, const DateTime&) = default;
};

inline constexpr int kFirstDb6Year = 1978;

// The stored form of a local time. The top byte of each word is 0.
struct Db6Time {
  uint32_t date = 0;  // from the low byte up: day, month, year less 1900
  uint32_t time = 0;  // from the low byte up: second, minute, hour
  friend constexpr bool operator==(Db6Time, Db6Time) = default;
};

// Packing and unpacking check nothing. A year byte below 78 unpacks as 20xx.
Db6Time PackDb6(const DateTime& local);
DateTime UnpackDb6(Db6Time packed);

// Counts by the calendar alone, in no time zone. The month must be 1-12.
int64_t MillisecondsSince1970(const DateTime& moment);

// Fails when the local time is not known.
PlatformResult<DateTime> qvGetDateTime(TimeValue time);

// Also fails for a year that the stored form cannot hold.
PlatformResult<Db6Time> qvConvertToDB6(TimeValue time);

// Fails for a date or a time of day that does not exist in any calendar.
PlatformResult<TimeValue> qvConvertFromDB6(Db6Time packed);

}  // namespace ko

/*
 * Converts between moments in milliseconds since 1970, local calendar fields and the packed
 * Db6Time. The way out adds the clock's local offset, splits the sum into fields and packs them;
 * the way back unpacks, checks the fields and searches for the offset to subtract. Packing and
 * unpacking check nothing themselves, so the qvConvert calls do it around them.
 */
#include "platform/local_time.h"

#include <chrono>

namespace ko {
namespace {

namespace chrono = std::chrono;

constexpr int kDb6BaseYear = 1900;
constexpr int kLastDb6Year = kDb6BaseYear + UINT8_MAX;

// The first argument lands in the lowest byte. 15 March 2024 packs as day 15, month 3 and year
// 124, which gives 0x7C030F.
constexpr uint32_t PackThreeBytes(int low, int middle, int high) {
  return static_cast<uint32_t>((low & 0xFF) | (middle & 0xFF) << 8 | (high & 0xFF) << 16);
}

constexpr int ByteOfWord(uint32_t word, int index) {
  return static_cast<uint8_t>(word >> 8 * index);
}

chrono::year_month_day CalendarDate(const DateTime& moment) {
  return chrono::year{moment.year} / moment.month / moment.day;
}

PlatformResult<int64_t> LocalOffsetAt(int64_t milliseconds) {
  // The clock may have no offset for a moment, and that becomes kBadTime for both directions of
  // the conversion.
  const std::optional<int64_t> offset = CurrentClock().LocalOffset({milliseconds});
  if (!offset) return PlatformStatus::kBadTime;
  return *offset;
}

}  // namespace

Db6Time PackDb6(const DateTime& local) {
  return {.date = PackThreeBytes(local.day, local.month, local.year - kDb6BaseYear),
          .time = PackThreeBytes(local.second, local.minute, local.hour)};
}

DateTime UnpackDb6(Db6Time packed) {
  const int year = kDb6BaseYear + ByteOfWord(packed.date, 2);
  // One byte counts years from 1900, and a result before kFirstDb6Year is taken to be in the
  // following century.
  return {.year = year < kFirstDb6Year ? year + 100 : year,
          .month = ByteOfWord(packed.date, 1),
          .day = ByteOfWord(packed.date, 0),
          .hour = ByteOfWord(packed.time, 2),
          .minute = ByteOfWord(packed.time, 1),
          .second = ByteOfWord(packed.time, 0)};
}

int64_t MillisecondsSince1970(const DateTime& moment) {
  // Reads the fields as they stand, with no local offset. The date must be a valid one, which
  // qvConvertFromDB6 checks before it calls this.
  const int64_t days = chrono::sys_days{CalendarDate(moment)}.time_since_epoch().count();
  return days * kMillisecondsPerDay + moment.hour * kMillisecondsPerHour +
         moment.minute * kMillisecondsPerMinute + moment.second * kMillisecondsPerSecond +
         moment.millisecond;
}

PlatformResult<DateTime> qvGetDateTime(TimeValue time) {
  KO_ASSIGN_OR_RETURN(const int64_t offset, LocalOffsetAt(time.milliseconds));
  const chrono::milliseconds local(time.milliseconds + offset);
  // Rounds down and not toward zero, so that the clock part is never negative. A local value of -1
  // falls on 31 December 1969 at 23:59:59.999.
  const auto days = chrono::floor<chrono::days>(local);
  const chrono::year_month_day date{chrono::sys_days(days)};
  const chrono::hh_mm_ss clock(local - days);
  return DateTime{.year = static_cast<int>(date.year()),
                  .month = static_cast<int>(static_cast<unsigned>(date.month())),
                  .day = static_cast<int>(static_cast<unsigned>(date.day())),
                  .hour = static_cast<int>(clock.hours().count()),
                  .minute = static_cast<int>(clock.minutes().count()),
                  .second = static_cast<int>(clock.seconds().count()),
                  .millisecond = static_cast<int>(clock.subseconds().count())};
}

PlatformResult<Db6Time> qvConvertToDB6(TimeValue time) {
  KO_ASSIGN_OR_RETURN(const DateTime local, qvGetDateTime(time));
  // Must come before packing, which keeps only the low 8 bits of the year: 2156 would be stored as
  // 0.
  if (local.year < kFirstDb6Year || local.year > kLastDb6Year) return PlatformStatus::kBadTime;
  return PackDb6(local);
}

PlatformResult<TimeValue> qvConvertFromDB6(Db6Time packed) {
  const DateTime local = UnpackDb6(packed);
  if (!CalendarDate(local).ok() || local.hour > 23 || local.minute > 59 || local.second > 59) {
    return PlatformStatus::kBadTime;
  }
  // The offset depends on the very moment that is sought. The first one is that of a moment some
  // hours away, which differs only around a change of summer time.
  const int64_t on_the_wall = MillisecondsSince1970(local);
  KO_ASSIGN_OR_RETURN(const int64_t nearby_offset, LocalOffsetAt(on_the_wall));
  // Where clocks go from +1 to +2 hours at 01:00 UTC, a wall time of 01:30 first finds +2. Asking
  // again at 23:30 UTC the day before finds +1, and the answer is 00:30 UTC.
  KO_ASSIGN_OR_RETURN(const int64_t offset, LocalOffsetAt(on_the_wall - nearby_offset));
  return TimeValue{on_the_wall - offset};
}

}  // namespace ko

#include "store/current_time.h"

#include <array>

namespace ko {
namespace {

std::string TwoDigits(int number) {
  return {static_cast<char>('0' + number / 10 % 10), static_cast<char>('0' + number % 10)};
}

}  // namespace

Db6Time CurrentDateAndTime() { return qvConvertToDB6(qvGetCurrentTime()).value_or({}); }

std::string DateText() {
  const DateTime now = UnpackDb6(CurrentDateAndTime());
  return TwoDigits(now.year) + '/' + TwoDigits(now.month) + '/' + TwoDigits(now.day);
}

std::string TimeText() {
  const DateTime now = UnpackDb6(CurrentDateAndTime());
  return TwoDigits(now.hour) + ':' + TwoDigits(now.minute) + ':' + TwoDigits(now.second);
}

// Not quite the true calendar: stored day numbers count a 29 February 2100.
int32_t DayNumber(uint32_t packed_date) {
  static constexpr std::array kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                  181, 212, 243, 273, 304, 334};
  const DateTime date = UnpackDb6({.date = packed_date});
  if (date.month < 1 || date.month > 12) return 0;

  const int years = date.year - kFirstDb6Year;
  const int earlier_leap_days = (years + 1) / 4;
  const int own_leap_day = date.year % 4 == 0 && date.month > 2 ? 1 : 0;
  return years * 365 + earlier_leap_days + kDaysBeforeMonth[static_cast<size_t>(date.month - 1)] +
         own_leap_day + date.day - 1;
}

}  // namespace ko

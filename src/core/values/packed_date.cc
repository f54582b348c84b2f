#include "core/values/packed_date.h"

#include "platform/local_time.h"
#include "store/current_time.h"

namespace ko {

void PackedDate::SetToday() { word_ = CurrentDate(); }

int32_t PackedDate::DayNumber() const { return ko::DayNumber(word_); }

std::string PackedDate::Format(const IntlSettings& settings) const {
  const DateTime date = UnpackDb6({.date = word_});
  return FormatShortDate(settings, date.day, date.month, date.year - 1900);
}

void PackedTime::SetNow() { word_ = CurrentTime(); }

std::string PackedTime::Format(const IntlSettings& settings) const {
  const DateTime time = UnpackDb6({.time = word_});
  return FormatTimeOfDay(settings, time.hour, time.minute);
}

PackedDateTime PackedDateTime::Now() {
  const Db6Time now = CurrentDateAndTime();
  return {PackedDate(now.date), PackedTime(now.time)};
}

std::string PackedDateTime::Format(const IntlSettings& settings) const {
  return date.Format(settings) + ' ' + time.Format(settings);
}

}  // namespace ko

// The time of day, steady time and sleeping, behind a clock that can be replaced as a whole.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace ko {

inline constexpr int64_t kMillisecondsPerSecond = 1000;
inline constexpr int64_t kMillisecondsPerMinute = 60 * kMillisecondsPerSecond;
inline constexpr int64_t kMillisecondsPerHour = 60 * kMillisecondsPerMinute;
inline constexpr int64_t kMillisecondsPerDay = 24 * kMillisecondsPerHour;

// A moment, counted from the start of 1970 in UTC.
struct TimeValue {
  int64_t milliseconds = 0;
  friend constexpr auto operator<=>(TimeValue, TimeValue) = default;
};

// A reading of a clock that nobody sets. Waits and durations are measured with it.
struct SteadyTime {
  int64_t milliseconds = 0;
  friend constexpr auto operator<=>(SteadyTime, SteadyTime) = default;
};

TimeValue qvGetCurrentTime();
SteadyTime SteadyNow();
void qvSleep(uint32_t milliseconds);

constexpr int64_t qvTimeDiffMS(TimeValue later, TimeValue earlier) {
  return later.milliseconds - earlier.milliseconds;
}
constexpr int64_t qvTimeDiffMS(SteadyTime later, SteadyTime earlier) {
  return later.milliseconds - earlier.milliseconds;
}
inline int64_t MillisecondsSince(SteadyTime start) { return qvTimeDiffMS(SteadyNow(), start); }

class Clock {
 public:
  virtual ~Clock() = default;

  virtual TimeValue Now() = 0;
  virtual SteadyTime Steady() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;

  // By how many milliseconds local time is ahead of UTC at that moment, if that is known.
  virtual std::optional<int64_t> LocalOffset(TimeValue time) = 0;
};

// The operating system's own.
Clock& NativeClock();

// The one that all time calls use: the native one, until it is replaced.
Clock& CurrentClock();

// Answers the one that was in use.
Clock& ReplaceClock(Clock& replacement);

}  // namespace ko

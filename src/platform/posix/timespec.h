// The system's form of a time, and ours.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/clock.h"

namespace ko {

inline constexpr int32_t kNanosecondsPerMillisecond = 1'000'000;

inline int64_t ToMilliseconds(const timespec& time) {
  return time.tv_sec * kMillisecondsPerSecond + time.tv_nsec / kNanosecondsPerMillisecond;
}

inline timespec ToTimespec(int64_t milliseconds) {
  return {static_cast<time_t>(milliseconds / kMillisecondsPerSecond),
          static_cast<int32_t>(milliseconds % kMillisecondsPerSecond) * kNanosecondsPerMillisecond};
}

}  // namespace ko

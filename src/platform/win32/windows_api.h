// The system's declarations, for this directory alone. Several calls of the platform layer have the
// names of the system's, so those are written with a leading `::` here.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "platform/clock.h"

namespace ko {

// The system counts tenths of a microsecond, from 1601.
inline constexpr int64_t kTicksPerMillisecond = 10'000;
inline constexpr int64_t kMillisecondsFrom1601To1970 = 11'644'473'600'000;

constexpr uint64_t JoinHalves(DWORD high, DWORD low) { return uint64_t{high} << 32 | low; }
constexpr DWORD HighHalf(uint64_t number) { return static_cast<DWORD>(number >> 32); }
constexpr DWORD LowHalf(uint64_t number) { return static_cast<DWORD>(number); }

inline TimeValue ToTimeValue(const FILETIME& time) {
  const auto ticks = static_cast<int64_t>(JoinHalves(time.dwHighDateTime, time.dwLowDateTime));
  return {ticks / kTicksPerMillisecond - kMillisecondsFrom1601To1970};
}

inline FILETIME ToFileTime(TimeValue time) {
  const auto ticks = static_cast<uint64_t>((time.milliseconds + kMillisecondsFrom1601To1970) *
                                           kTicksPerMillisecond);
  return {LowHalf(ticks), HighHalf(ticks)};
}

}  // namespace ko

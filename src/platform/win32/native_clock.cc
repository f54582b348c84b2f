#include "platform/clock.h"
#include "platform/win32/windows_api.h"

namespace ko {
namespace {

class WindowsClock final : public Clock {
 public:
  TimeValue Now() override {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ToTimeValue(now);
  }

  SteadyTime Steady() override { return {static_cast<int64_t>(GetTickCount64())}; }

  void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }

  // By way of the calendar, so that summer time is that of `time` and not that of today.
  std::optional<int64_t> LocalOffset(TimeValue time) override {
    FILETIME ticks = ToFileTime(time);
    SYSTEMTIME universal;
    SYSTEMTIME local;
    if (!FileTimeToSystemTime(&ticks, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) ||
        !SystemTimeToFileTime(&local, &ticks)) {
      return std::nullopt;
    }
    return ToTimeValue(ticks).milliseconds - time.milliseconds;
  }
};

}  // namespace

// Never destroyed: a program may close its sessions while it exits.
Clock& NativeClock() {
  static Clock& clock = *new WindowsClock;
  return clock;
}

}  // namespace ko

#include <cerrno>
#include <ctime>

#include "platform/clock.h"
#include "platform/posix/timespec.h"

namespace ko {
namespace {

class PosixClock final : public Clock {
 public:
  TimeValue Now() override { return {ReadClock(CLOCK_REALTIME)}; }
  SteadyTime Steady() override { return {ReadClock(CLOCK_MONOTONIC)}; }

  void Sleep(uint32_t milliseconds) override {
    timespec rest = ToTimespec(milliseconds);
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
  }

  std::optional<int64_t> LocalOffset(TimeValue time) override {
    const time_t seconds = ToTimespec(time.milliseconds).tv_sec;
    tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    return local.tm_gmtoff * kMillisecondsPerSecond;
  }

 private:
  static int64_t ReadClock(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return ToMilliseconds(now);
  }
};

}  // namespace

// Never destroyed: a program may close its sessions while it exits.
Clock& NativeClock() {
  static Clock& clock = *new PosixClock;
  return clock;
}

}  // namespace ko

#include "platform/clock.h"

namespace ko {
namespace {

Clock* replacement_clock = nullptr;

}  // namespace

Clock& CurrentClock() { return replacement_clock != nullptr ? *replacement_clock : NativeClock(); }

Clock& ReplaceClock(Clock& replacement) {
  Clock& previous = CurrentClock();
  replacement_clock = &replacement;
  return previous;
}

TimeValue qvGetCurrentTime() { return CurrentClock().Now(); }

SteadyTime SteadyNow() { return CurrentClock().Steady(); }

void qvSleep(uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }

}  // namespace ko

// A clock that moves only when it is told to, or slept on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/clock.h"
#include "platform/local_time.h"

namespace ko::test {

// The engine's clock for as long as it lives. Local time is UTC unless an offset is set.
//
// Processes that wait for each other need the real clock: on this one a lock wait is over at once.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(const DateTime& start = {2001, 2, 3, 10, 20, 30}) { Set(start); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;
  ~FakeClock() override { ReplaceClock(previous_); }

  // Sets the local date and time. Steady time does not notice.
  void Set(const DateTime& local) {
    now_.milliseconds = MillisecondsSince1970(local) - offset_.value_or(0);
  }

  void Advance(int64_t milliseconds) {
    now_.milliseconds += milliseconds;
    elapsed_ += milliseconds;
  }

  // The milliseconds slept and advanced so far.
  int64_t elapsed() const { return elapsed_; }

  // Without an offset, the local time is not known.
  void set_local_offset(std::optional<int64_t> milliseconds) { offset_ = milliseconds; }

  // Makes work that never sleeps take time: each look at steady time first advances it by this.
  void set_step_per_reading(int64_t milliseconds) { step_per_reading_ = milliseconds; }

  // Runs after every sleep, so that a test can act in the middle of a wait. A sleep within
  // `action` does not run it again.
  void OnSleep(std::function<void()> action) { on_sleep_ = std::move(action); }

  TimeValue Now() override { return now_; }
  SteadyTime Steady() override {
    Advance(step_per_reading_);
    return {elapsed_};
  }
  std::optional<int64_t> LocalOffset(TimeValue /*time*/) override { return offset_; }

  void Sleep(uint32_t milliseconds) override {
    Advance(milliseconds);
    if (!on_sleep_ || acting_) return;
    acting_ = true;
    on_sleep_();
    acting_ = false;
  }

 private:
  Clock& previous_ = ReplaceClock(*this);
  TimeValue now_;
  int64_t elapsed_ = 0;
  int64_t step_per_reading_ = 0;
  std::optional<int64_t> offset_ = 0;
  std::function<void()> on_sleep_;
  bool acting_ = false;
};

}  // namespace ko::test

// Waiting for the byte-range lock of a store file, with news for the session's lock callback.
#pragma once

#include "platform/clock.h"
#include "store/io/io_handle.h"
#include "store/post_office_handle.h"
#include "store/status.h"

namespace ko {

class StoreFile;

// How long a holder may keep others waiting before they give up, or take it for dead. Only whole
// seconds count, so the wait ends in the second after this one.
inline constexpr uint32_t kLockPatienceSeconds = 60;

inline int64_t WholeSecondsSince(SteadyTime start) {
  return MillisecondsSince(start) / kMillisecondsPerSecond;
}

// One wait, which may span several generations of the file. If the callback heard that the wait
// had begun, it hears that it is over when this object goes.
class LockWait {
 public:
  explicit LockWait(StoreFile& file);
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;
  ~LockWait();

  // Locks the lock area of the generation that is open. Answers 33300 when the time is up, which
  // is logged, or when the callback gives up.
  Status Lock();

 private:
  bool CallerGivesUp();
  bool Tell(LockWaitEvent event) const;
  void CountWait() const;

  StoreFile& file_;
  PatientLocking patience_;
  SteadyTime start_ = SteadyNow();
  SteadyTime last_report_ = start_;
  bool reported_ = false;
};

}  // namespace ko

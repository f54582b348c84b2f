// Lets a long job give up its file lock now and then, so that others are not starved.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOfficeHandle;

class LockYieldTimer {
 public:
  // The caller holds the file's lock. With a `sleep_ms` of 0 the timer never yields.
  static Result<LockYieldTimer> StartLockYield(PostOfficeHandle& post_office, StoreFileId file,
                                               uint32_t hold_ms, uint32_t sleep_ms);

  // Once the lock has been held for `hold_ms`: unlocks one level, which commits if it is the last,
  // sleeps, and locks again. Answers whether it did. After a failure that level is not held.
  Result<bool> LockYield();

 private:
  LockYieldTimer(PostOfficeHandle& post_office, StoreFileId file, uint32_t hold_ms,
                 uint32_t sleep_ms)
      : post_office_(post_office), file_(file), hold_ms_(hold_ms), sleep_ms_(sleep_ms) {}

  PostOfficeHandle& post_office_;
  StoreFileId file_;
  uint32_t hold_ms_;
  uint32_t sleep_ms_;
  SteadyTime locked_at_ = SteadyNow();
};

}  // namespace ko

#include "store/lock_yield.h"

#include "store/post_office_handle.h"
#include "store/records/containers.h"

namespace ko {

Result<LockYieldTimer> LockYieldTimer::StartLockYield(PostOfficeHandle& post_office,
                                                      StoreFileId file, uint32_t hold_ms,
                                                      uint32_t sleep_ms) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office));
  return LockYieldTimer(post_office, file, hold_ms, sleep_ms);
}

Result<bool> LockYieldTimer::LockYield() {
  if (sleep_ms_ == 0 || MillisecondsSince(locked_at_) < hold_ms_) return false;
  KO_RETURN_IF_ERROR(UnlockStoreFile(post_office_, file_));
  qvSleep(sleep_ms_);
  locked_at_ = SteadyNow();
  KO_RETURN_IF_ERROR(LockStoreFile(post_office_, file_));
  return true;
}

}  // namespace ko

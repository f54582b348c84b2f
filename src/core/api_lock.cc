#include "core/api_lock.h"

#include "platform/host.h"

namespace ko {
namespace {

thread_local int api_lock_levels_held = 0;

}  // namespace

void EnterApiLock() {
  EnterCriticalSection();
  ++api_lock_levels_held;
}

void LeaveApiLock() {
  --api_lock_levels_held;
  LeaveCriticalSection();
}

ApiLockRelease::ApiLockRelease() : released_(api_lock_levels_held > 0) {
  if (released_) LeaveApiLock();
}

ApiLockRelease::~ApiLockRelease() {
  if (released_) EnterApiLock();
}

}  // namespace ko

// The one lock of the process under which the exported calls run. Its holder may enter it again.
#pragma once

namespace ko {

void EnterApiLock();
void LeaveApiLock();

// Holds one level of the lock for a scope.
class ApiLock {
 public:
  ApiLock() { EnterApiLock(); }
  ApiLock(const ApiLock&) = delete;
  ApiLock& operator=(const ApiLock&) = delete;
  ~ApiLock() { LeaveApiLock(); }
};

// Gives up one level for a scope, if this thread holds any.
class ApiLockRelease {
 public:
  ApiLockRelease();
  ApiLockRelease(const ApiLockRelease&) = delete;
  ApiLockRelease& operator=(const ApiLockRelease&) = delete;
  ~ApiLockRelease();

 private:
  bool released_;
};

}  // namespace ko

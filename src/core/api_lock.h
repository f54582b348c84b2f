// The one lock of the process under which the exported calls run. Its holder may enter it again.
#pragma once

namespace ko {

class Handle;

void EnterApiLock();
void LeaveApiLock();

// Holds one level of the lock for a scope: the frame of an exported call.
class ApiLock {
 public:
  ApiLock();
  ApiLock(const ApiLock&) = delete;
  ApiLock& operator=(const ApiLock&) = delete;
  // The outermost frame of the thread destroys, before it leaves, what was closed inside it.
  ~ApiLock();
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

// Takes a handle that its caller has closed, from inside the frame of the closing call. A call that
// a callback of another call makes finds that call still at work on objects that the handle may
// own, so the handle then lives on until the outermost frame ends; otherwise it goes at once. A
// handle that is closed twice meanwhile goes once.
void DestroyClosedHandle(Handle* handle);

}  // namespace ko

#include "core/api_lock.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/handle.h"
#include "platform/host.h"

namespace ko {
namespace {

thread_local int api_lock_levels_held = 0;
// Unlike the levels, a view that leaves the lock for its caller's criteria leaves these as they
// are.
thread_local int frames_underway = 0;

// Only the holder of the lock touches these.
std::vector<std::unique_ptr<Handle>>& HandlesClosedInACall() {
  static std::vector<std::unique_ptr<Handle>> handles;
  return handles;
}

void DestroyHandlesClosedInACall() {
  std::vector<std::unique_ptr<Handle>>& closed = HandlesClosedInACall();
  // Destroying one may close others.
  while (!closed.empty()) {
    std::vector<std::unique_ptr<Handle>> now = std::move(closed);
    closed.clear();
    for (std::unique_ptr<Handle>& handle : now) handle.reset();
  }
}

}  // namespace

void EnterApiLock() {
  EnterCriticalSection();
  ++api_lock_levels_held;
}

void LeaveApiLock() {
  --api_lock_levels_held;
  LeaveCriticalSection();
}

ApiLock::ApiLock() {
  EnterApiLock();
  ++frames_underway;
}

ApiLock::~ApiLock() {
  if (frames_underway == 1) DestroyHandlesClosedInACall();
  --frames_underway;
  LeaveApiLock();
}

ApiLockRelease::ApiLockRelease() : released_(api_lock_levels_held > 0) {
  if (released_) LeaveApiLock();
}

ApiLockRelease::~ApiLockRelease() {
  if (released_) EnterApiLock();
}

void DestroyClosedHandle(Handle* handle) {
  std::vector<std::unique_ptr<Handle>>& closed = HandlesClosedInACall();
  const auto waiting = [handle](const std::unique_ptr<Handle>& each) {
    return each.get() == handle;
  };
  if (handle == nullptr || std::any_of(closed.begin(), closed.end(), waiting)) return;
  if (frames_underway > 1) {
    closed.emplace_back(handle);
  } else {
    delete handle;  // NOLINT(cppcoreguidelines-owning-memory): the caller gave it up
  }
}

}  // namespace ko

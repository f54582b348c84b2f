// The frame around every exported call. It holds the API lock, finds the object behind the handle,
// lets no exception out, and leaves the outcome in the handle as its last error.
//
// The work is a lambda whose parameter names the class that the call takes:
//
//   KoError KO_CALL KoSend(KoHandle message) {
//     return AnswerCode(message, [](Message& self) { return Send(self); });
//   }
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "api/caller_handle.h"
#include "core/api_error.h"
#include "core/api_lock.h"
#include "core/streams/stream_base.h"

namespace ko {

template <typename Work, typename Outcome, typename Object>
Object* ParameterOf(Outcome (Work::*)(Object&) const);

// The class that a piece of work takes.
template <typename Work>
using ObjectOf = std::remove_pointer_t<decltype(ParameterOf(&Work::operator()))>;

constexpr KoError ToCode(ApiError error) { return static_cast<KoError>(error); }

// `work()` answers an ApiError or an ApiResult.
template <typename Work>
auto RunCatching(Work work) noexcept -> decltype(work()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return ApiError::kNoMemory;
  } catch (...) {
    return ApiError::kFailed;
  }
}

// The whole frame of a call that takes no handle.
template <typename Work>
auto RunLocked(Work work) noexcept -> decltype(work()) {
  const ApiLock lock;
  return RunCatching(work);
}

// Takes the lock exactly once, since a view leaves one level of it for the caller's criteria.
// Answers `without_object`, and touches nothing, when the handle is null or of another class.
template <typename Work>
auto RunOn(KoHandle handle, Work work, ApiError without_object = ApiError::kFailed) noexcept
    -> std::invoke_result_t<Work, ObjectOf<Work>&> {
  const ApiLock lock;
  auto* object = ObjectBehind<ObjectOf<Work>>(handle);
  if (object == nullptr) return without_object;
  auto outcome = RunCatching([&] { return work(*object); });
  // A code above 0 is a kind of success.
  FromCaller(handle)->SetLastError(std::min(StatusOf(outcome), ApiError::kOk));
  return outcome;
}

// The frames of the families, by what their calls answer.

template <typename Work>
KoError AnswerCode(KoHandle handle, Work work, ApiError without_object = ApiError::kFailed) {
  return ToCode(RunOn(handle, work, without_object));
}

template <typename Work>
KoError AnswerSessionCode(KoHandle session, Work work) {
  return AnswerCode(session, work, ApiError::kNoSession);
}

// The work answers an ApiResult of a number; a failure answers 0.
template <typename Work>
auto AnswerNumber(KoHandle handle, Work work) {
  return RunOn(handle, work).value_or(0);
}

// The work answers a Transfer, whose count stands after a failure too.
template <typename Work>
uint32_t AnswerCount(KoHandle handle, Work work) {
  size_t count = 0;
  IgnoreFailure(RunOn(handle, [&](ObjectOf<Work>& object) {
    const Transfer transfer = work(object);
    count = transfer.count;
    return transfer.error;
  }));
  return static_cast<uint32_t>(count);
}

// Gives a new object away.
template <typename Object>
KoHandle ReleaseToCaller(ApiResult<std::unique_ptr<Object>> opened) {
  return opened.ok() ? ToCaller(opened->release()) : nullptr;
}

// The work answers an ApiResult of a new object.
template <typename Work>
KoHandle AnswerHandle(KoHandle handle, Work work) {
  return ReleaseToCaller(RunOn(handle, work));
}

// For a look at the object that cannot fail, and leaves the last error alone. The work answers a
// plain number; without an object the answer is 0.
template <typename Work>
auto AnswerFact(KoHandle handle, Work work) noexcept
    -> std::invoke_result_t<Work, ObjectOf<Work>&> {
  const ApiLock lock;
  auto* object = ObjectBehind<ObjectOf<Work>>(handle);
  return object != nullptr ? work(*object) : 0;
}

// Takes the object back, and destroys it after the work, whatever that answers: at once, or, when a
// callback of another call closes it, once that call is over.
template <typename Work>
KoError AnswerClosing(KoHandle handle, Work work, ApiError without_object) {
  return ToCode(RunLocked([&] {
    auto* const object = dynamic_cast<ObjectOf<Work>*>(FromCaller(handle));
    if (object == nullptr) return without_object;
    struct Destroyer {
      Handle* closed;
      ~Destroyer() { DestroyClosedHandle(closed); }
    } const destroyer{object};
    return work(*object);
  }));
}

}  // namespace ko

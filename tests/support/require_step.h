// For a step of a test's set-up, of any layer: a failure throws, which ends the test.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/result.h"

namespace ko::test {

template <ErrorCode E>
void RequireStep(E code) {
  if (code == E::kOk) return;
  throw std::runtime_error("the set-up failed with " + std::to_string(static_cast<int64_t>(code)));
}

template <typename T, ErrorCode E>
T RequireStep(Expected<T, E> result) {
  RequireStep(result.status());
  return *std::move(result);
}

}  // namespace ko::test

// Assertions on error codes and results of every layer. Failures show the code's number.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>

#include "platform/result.h"

namespace ko {

template <ErrorCode E>
void PrintTo(const E& code, std::ostream* out) {
  *out << "code " << static_cast<int64_t>(code);
}

template <typename T, ErrorCode E>
void PrintTo(const Expected<T, E>& result, std::ostream* out) {
  *out << (result.ok() ? testing::PrintToString(*result) : testing::PrintToString(result.status()));
}

namespace test {

template <typename Outcome>
testing::AssertionResult Succeeded(const char* expression, const Outcome& outcome) {
  if (IsOk(outcome)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << expression << " failed with " << static_cast<int64_t>(StatusOf(outcome));
}

// EXPECT_THAT(Open(...), FailsWith(Status::kLockTimeout)), for a code or a result.
MATCHER_P(FailsWith, code, "") { return StatusOf(arg) == code; }

// EXPECT_THAT(Read(...), IsOkAndHolds(5)), with a value or a matcher.
MATCHER_P(IsOkAndHolds, expected, "") {
  return arg.ok() && testing::ExplainMatchResult(expected, *arg, result_listener);
}

}  // namespace test
}  // namespace ko

#define ASSERT_OK(...) \
  GTEST_ASSERT_(::ko::test::Succeeded(#__VA_ARGS__, (__VA_ARGS__)), GTEST_FATAL_FAILURE_)
#define EXPECT_OK(...) \
  GTEST_ASSERT_(::ko::test::Succeeded(#__VA_ARGS__, (__VA_ARGS__)), GTEST_NONFATAL_FAILURE_)

// Moves the value of a result into `target`, a variable or a declaration, or else ends the test.
#define ASSERT_OK_AND_ASSIGN(target, ...) \
  ASSERT_OK_AND_ASSIGN_VIA(KO_CONCAT(ko_result_, __COUNTER__), target, __VA_ARGS__)

#define ASSERT_OK_AND_ASSIGN_VIA(result, target, ...)                               \
  auto result = (__VA_ARGS__);                                                      \
  GTEST_ASSERT_(::ko::test::Succeeded(#__VA_ARGS__, result), GTEST_FATAL_FAILURE_); \
  target = *std::move(result)

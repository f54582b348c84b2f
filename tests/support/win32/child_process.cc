// A child starts as a copy of the test, and Windows cannot make one. So a test that needs a child
// is skipped there; tests/windows/ has the one in which a Windows process meets another.
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ko::test {
namespace {

// The test framework takes this exception for the end of a test whose outcome it already has.
[[noreturn]] void SkipTest() {
  constexpr char kWhy[] = "it needs a copy of the process";
  [&] { GTEST_SKIP() << kWhy; }();
  throw testing::AssertionException({testing::TestPartResult::kSkip, __FILE__, __LINE__, kWhy});
}

}  // namespace

ChildProcess::ChildProcess(const std::function<void()>& /*body*/) { SkipTest(); }
bool RunInChildren(int /*count*/, const std::function<void(int)>& /*body*/) { SkipTest(); }
ProcessSignal::ProcessSignal() { SkipTest(); }

// Nothing gets as far as these.
ChildEnd ChildProcess::Wait() { std::abort(); }
void ChildProcess::Kill() { std::abort(); }
void KillThisProcess() { std::abort(); }
void WaitToBeKilled() { std::abort(); }
ProcessSignal::~ProcessSignal() = default;
void ProcessSignal::Send() const { std::abort(); }
void ProcessSignal::Await() const { std::abort(); }

}  // namespace ko::test

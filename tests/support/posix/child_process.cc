/*
 * Forks children that run part of a test and tells how each of them ended, with a socket pair to
 * hold them back until all may start. A child does not return from the constructor: it runs its
 * body, turns its own test failures into an exit code and leaves. The parent reads that code in
 * Wait, which keeps the answer, and both Kill and RunInChildren learn the end of a child through
 * Wait.
 */
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <list>

#include "platform/clock.h"

namespace ko::test {
namespace {

// SIGALRM ends a child that hangs for this long. Wait then answers kFailed, since only SIGKILL
// counts as killed.
constexpr unsigned kChildLifeSeconds = 240;
constexpr timeval kSignalPatience = {.tv_sec = 60};

int FailureCount() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return 0;
  int failures = 0;
  for (int i = 0; i < test->result()->total_part_count(); ++i) {
    if (test->result()->GetTestPartResult(i).failed()) ++failures;
  }
  return failures;
}

// An exception must not unwind into the child's copy of the test.
[[noreturn]] void LiveAsChild(const std::function<void()>& body) noexcept {
  alarm(kChildLifeSeconds);
  // The fork copies the failures that the test already had, so only new ones count: 2 before and 2
  // after is a success, 2 before and 3 after is not.
  const int inherited_failures = FailureCount();
  body();
  // _exit does not flush stdio, so messages still in the buffers would be lost.
  std::fflush(nullptr);
  _exit(FailureCount() == inherited_failures ? EXIT_SUCCESS : EXIT_FAILURE);
}

// Tells the test's time of day, but really waits: on a fake clock, a child would use up its whole
// wait for a lock while the holder has not had the processor once.
class PatientClock final : public Clock {
 public:
  TimeValue Now() override { return calendar_.Now(); }
  std::optional<int64_t> LocalOffset(TimeValue time) override {
    return calendar_.LocalOffset(time);
  }
  SteadyTime Steady() override { return NativeClock().Steady(); }
  void Sleep(uint32_t milliseconds) override { NativeClock().Sleep(milliseconds); }

 private:
  Clock& calendar_ = ReplaceClock(*this);
};

}  // namespace

ChildProcess::ChildProcess(const std::function<void()>& body) {
  std::fflush(nullptr);  // or the child would print it again
  id_ = fork();
  if (id_ == 0) LiveAsChild(body);
  // With the end set, Wait and Kill return before they use the id. An id of -1 would mean any
  // child to waitpid, and every process within reach to kill.
  if (id_ < 0) end_ = ChildEnd::kFailed;
}

ChildEnd ChildProcess::Wait() {
  if (end_) return *end_;
  int status = 0;
  pid_t ended = 0;
  do {
    ended = waitpid(id_, &status, 0);
  } while (ended < 0 && errno == EINTR);

  end_ = ChildEnd::kFailed;
  if (ended == id_ && WIFEXITED(status) && WEXITSTATUS(status) == 0) end_ = ChildEnd::kPassed;
  if (ended == id_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) end_ = ChildEnd::kKilled;
  return *end_;
}

void ChildProcess::Kill() {
  if (end_) return;
  kill(id_, SIGKILL);
  EXPECT_NE(Wait(), ChildEnd::kFailed) << "a child had failed before it was killed";
}

bool RunInChildren(int count, const std::function<void(int)>& body) {
  const ProcessSignal start;
  std::list<ChildProcess> children;
  for (int i = 0; i < count; ++i) {
    children.emplace_back([&] {
      // Made in the child, so the parent keeps its clock.
      static PatientClock clock;
      start.Await();
      body(i);
    });
  }
  // One byte releases one child, and none is sent before all the forks are done.
  for (int i = 0; i < count; ++i) start.Send();
  return count == std::count_if(children.begin(), children.end(), [](ChildProcess& child) {
           return child.Wait() == ChildEnd::kPassed;
         });
}

void KillThisProcess() {
  raise(SIGKILL);
  std::abort();
}

void WaitToBeKilled() {
  for (;;) pause();
}

ProcessSignal::ProcessSignal() {
  int ends[2] = {-1, -1};
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  receiving_end_ = ends[0];
  sending_end_ = ends[1];
  setsockopt(receiving_end_, SOL_SOCKET, SO_RCVTIMEO, &kSignalPatience, sizeof kSignalPatience);
}

ProcessSignal::~ProcessSignal() {
  close(receiving_end_);
  close(sending_end_);
}

void ProcessSignal::Send() const { EXPECT_EQ(write(sending_end_, "!", 1), 1); }

void ProcessSignal::Await() const {
  char token = 0;
  EXPECT_EQ(read(receiving_end_, &token, 1), 1) << "the signal did not come";
}

}  // namespace ko::test

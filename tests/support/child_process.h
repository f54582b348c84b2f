// Parts of a test that run in processes of their own.
//
// A child starts as a copy of the test. It shares the files that are open at that moment, and their
// locks, so start it first and let it open its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace ko::test {

enum class ChildEnd : uint8_t {
  kPassed,
  kFailed,  // an assertion failed, or the child crashed or hung
  kKilled,  // by Kill or KillThisProcess
};

class ChildProcess {
 public:
  // Runs `body`, which may use assertions. The child then ends, and runs no other destructor.
  explicit ChildProcess(const std::function<void()>& body);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Kill(); }

  [[nodiscard]] ChildEnd Wait();

  // Returns once the child is gone, and its locks with it.
  void Kill();

 private:
  int id_;
  std::optional<ChildEnd> end_;
};

// Runs body(0) to body(count - 1) in as many children, which start together. Answers whether all
// of them passed. Their waits are real ones, whatever clock the test has.
[[nodiscard]] bool RunInChildren(int count, const std::function<void(int)>& body);

// Dies on the spot, as at a power switch: nothing is flushed, unlocked or destroyed.
[[noreturn]] void KillThisProcess();

// Keeps a child, and all that it holds, until it is killed.
[[noreturn]] void WaitToBeKilled();

// Lets one process wait for another. Make it before the child. Each Send lets one Await through.
class ProcessSignal {
 public:
  ProcessSignal();
  ProcessSignal(const ProcessSignal&) = delete;
  ProcessSignal& operator=(const ProcessSignal&) = delete;
  ~ProcessSignal();

  void Send() const;

  // Fails the test when nothing comes within a minute.
  void Await() const;

 private:
  int receiving_end_;
  int sending_end_;
};

}  // namespace ko::test

// Tells the application how far a long operation has come.
#pragma once

#include <cstdint>

#include "ko/callbacks.h"

namespace ko {

class Handle;
class Session;

using TaskProgressRecord = KoTaskProgress;

// One task, from its start in the constructor to its finish, at the latest in the destructor. It
// keeps to the callback that the session had at the start.
class ProgressReport {
 public:
  // `operation` is one of KO_TASK_..., and `context` the handle on which it runs.
  ProgressReport(const Session& session, uint16_t operation, Handle* context,
                 uint32_t remaining = 0);
  ProgressReport(const ProgressReport&) = delete;
  ProgressReport& operator=(const ProgressReport&) = delete;
  ~ProgressReport() { Finish(); }

  // Reports `amount` as done. Answers what the callback does, or 1 without one.
  uint16_t Step(uint32_t amount);

  // The callback hears nothing after this.
  void Finish();

 private:
  uint16_t Report(uint16_t state);

  TaskProgressRecord record_;
};

}  // namespace ko

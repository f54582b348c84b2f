#include "core/progress.h"

#include <algorithm>

#include "core/session/session.h"

namespace ko {

ProgressReport::ProgressReport(const Session& session, uint16_t operation, Handle* context,
                               uint32_t remaining)
    : record_{.operation = operation,
              .remaining = remaining,
              .state = KO_TASK_STARTED,
              .context = context,
              .callback = session.TaskCallback()} {
  Report(KO_TASK_STARTED);
}

uint16_t ProgressReport::Step(uint32_t amount) {
  record_.remaining -= std::min(amount, record_.remaining);
  return Report(KO_TASK_STEPPED);
}

void ProgressReport::Finish() {
  Report(KO_TASK_FINISHED);
  record_.callback = nullptr;
}

uint16_t ProgressReport::Report(uint16_t state) {
  record_.state = state;
  if (record_.callback == nullptr) return 1;
  // The callback may write into what it is shown.
  TaskProgressRecord shown = record_;
  return shown.callback(&shown);
}

}  // namespace ko

/*
 * Polls for the lock of a store file until it is granted, the patience runs out or the session's
 * callback gives up. The clock starts with the object and not with Lock, so several calls share
 * one limit. What the callback has been told is kept in reported_, which decides whether the
 * destructor sends kOver.
 */
#include "store/io/lock_wait.h"

#include <utility>

#include "store/io/statistics.h"
#include "store/io/store_file.h"
#include "store/io/trouble_log.h"
#include "store/pages/page_layout.h"

namespace ko {
namespace {

constexpr uint32_t kLockReportSeconds = 5;
constexpr uint32_t kLockPollMilliseconds = 200;

}  // namespace

LockWait::LockWait(StoreFile& file)
    : file_(file),
      patience_(file.post_office().lock_callback() ? kLockReportSeconds : kLockPatienceSeconds) {}

LockWait::~LockWait() {
  if (reported_) Tell(LockWaitEvent::kOver);
}

Status LockWait::Lock() {
  bool slept = false;
  while (!IsOk(IoLock(file_.io(), 0, kLockAreaSize))) {
    if (CallerGivesUp()) return Status::kLockTimeout;
    // Whole seconds are compared, so 60.9 seconds still go on and 61 end the wait.
    if (WholeSecondsSince(start_) > kLockPatienceSeconds) {
      ReportFileTrouble(file_, {TroubleSeverity::kWarning, TroubleEvent::kLock});
      return Status::kLockTimeout;
    }
    qvSleep(kLockPollMilliseconds);
    slept = true;
  }
  if (slept) CountWait();
  return Status::kOk;
}

bool LockWait::CallerGivesUp() {
  if (!file_.post_office().lock_callback()) return false;
  if (WholeSecondsSince(last_report_) <= kLockReportSeconds) return false;
  last_report_ = SteadyNow();
  // The first report, after 6 whole seconds, only announces the wait and its answer is ignored.
  // From the second on, 6 or more seconds later, a true answer ends the wait.
  if (std::exchange(reported_, true)) return Tell(LockWaitEvent::kGoesOn);
  Tell(LockWaitEvent::kBegun);
  return false;
}

bool LockWait::Tell(LockWaitEvent event) const {
  // A copy, because the callback may put another in its place.
  const LockWaitCallback callback = file_.post_office().lock_callback();
  return callback && callback(event);
}

void LockWait::CountWait() const {
  PostOfficeHandle& post_office = file_.post_office();
  CountStatistic(post_office, StatisticId::kLockWaits);
  CountTimeAndSquare(post_office, StatisticId::kLockWaitTime, MillisecondsSince(start_));
  CountStatistic(post_office, StatisticId::kLockWaitClassBits,
                 static_cast<uint8_t>(file_.id().file_class()));
}

}  // namespace ko

/*
 * Jobs pass from the caller to the workers through one queue, guarded together with the stop flag
 * by a single mutex, and each answer comes back through a future. Jobs run outside the lock, so a
 * slow one holds up neither `Run` nor the other workers.
 */
#include "platform/sync_workers.h"

#include <system_error>
#include <utility>

namespace ko {

// A system that gives fewer threads leaves more of the syncs to the caller.
SyncWorkers::SyncWorkers(size_t threads) {
  threads_.reserve(threads);
  try {
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
  }
}

SyncWorkers::~SyncWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  job_waiting_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::future<SyncedAndUnlocked> SyncWorkers::Run(std::function<SyncedAndUnlocked()> job) {
  std::packaged_task<SyncedAndUnlocked()> task(std::move(job));
  std::future<SyncedAndUnlocked> answer = task.get_future();
  if (threads_.empty()) {
    task();
    return answer;
  }
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(task));
  }
  job_waiting_.notify_one();
  return answer;
}

// Leaves only when no job is left.
void SyncWorkers::Work() {
  for (;;) {
    std::packaged_task<SyncedAndUnlocked()> task;
    {
      std::unique_lock lock(mutex_);
      job_waiting_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // An empty queue here means stopping. While jobs remain, a stopping worker goes on taking
      // them, so their futures still get answers.
      if (jobs_.empty()) return;
      task = std::move(jobs_.front());
      jobs_.pop_front();
    }
    task();
  }
}

}  // namespace ko

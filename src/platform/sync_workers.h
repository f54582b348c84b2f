// Threads that wait for the disk on behalf of the thread that asks, so that the wait for one file's
// sync overlaps the work on the next file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform_status.h"

namespace ko {

// What a sync that ran on a worker answers, with the unlock that followed it.
struct SyncedAndUnlocked {
  PlatformStatus synced = PlatformStatus::kOk;
  // The sync's failure when the unlock was not tried.
  PlatformStatus unlocked = PlatformStatus::kOk;
};

// Starts jobs in the order given, on as many threads as it was made with, or runs each at once on
// the caller's when it has none. Destroying it waits for every job that it took.
class SyncWorkers {
 public:
  explicit SyncWorkers(size_t threads);
  SyncWorkers(const SyncWorkers&) = delete;
  SyncWorkers& operator=(const SyncWorkers&) = delete;
  ~SyncWorkers();

  // The job touches only what the caller leaves alone until the answer is in.
  std::future<SyncedAndUnlocked> Run(std::function<SyncedAndUnlocked()> job);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable job_waiting_;
  std::deque<std::packaged_task<SyncedAndUnlocked()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last, so that they start when all else is there
};

}  // namespace ko

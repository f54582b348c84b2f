#include "platform/part_workers.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace ko {
namespace {

// Jobs come in bursts, as when a long text is read a block at a time, and waking a thread can take
// longer than a part's work. So a helper that has done its parts watches for the next job for a
// while before it waits to be woken, and a caller watches for the helpers to finish theirs.
constexpr auto kWatchTime = std::chrono::microseconds(200);

template <typename Condition>
void WatchFor(Condition holds) {
  const auto until = std::chrono::steady_clock::now() + kWatchTime;
  while (!holds() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

}  // namespace

PartWorkers::PartWorkers(size_t helpers) : helpers_(helpers) {}

PartWorkers::~PartWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  job_posted_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void PartWorkers::RunParts(size_t parts, FunctionRef<void(size_t)> work) {
  Job job{work, parts};
  bool posted = false;
  if (parts > 1 && helpers_ > 0) {
    const std::lock_guard lock(mutex_);
    if (!started_) StartThreads();
    if (!threads_.empty() && job_ == nullptr) {
      posted = true;
      job_ = &job;
      ++jobs_posted_;
      if (helpers_waiting_ > 0) job_posted_.notify_all();
    }
  }
  TakeParts(job);
  if (!posted) return;
  WatchFor([&] { return job.parts_done == parts; });
  std::unique_lock lock(mutex_);
  helper_left_.wait(lock, [&] { return helpers_in_job_ == 0; });
  job_ = nullptr;  // a helper that wakes only now finds nothing to do
}

void PartWorkers::TakeParts(Job& job) {
  for (size_t part = job.next_part++; part < job.parts; part = job.next_part++) {
    job.work(part);
    ++job.parts_done;
  }
}

// Called with the mutex held.
void PartWorkers::StartThreads() {
  started_ = true;
  threads_.reserve(helpers_);
  try {
    for (size_t i = 0; i < helpers_; ++i) threads_.emplace_back([this] { Help(); });
  } catch (const std::system_error&) {
  }
}

void PartWorkers::Help() {
  uint64_t jobs_seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto posted = [&] { return stopping_ || (job_ != nullptr && jobs_posted_ != jobs_seen); };
    if (!posted()) {
      lock.unlock();
      WatchFor([&] { return jobs_posted_ != jobs_seen || stopping_; });
      lock.lock();
      ++helpers_waiting_;
      job_posted_.wait(lock, posted);
      --helpers_waiting_;
    }
    if (stopping_) return;
    jobs_seen = jobs_posted_;
    Job& job = *job_;
    ++helpers_in_job_;
    lock.unlock();
    TakeParts(job);
    lock.lock();
    if (--helpers_in_job_ == 0) helper_left_.notify_one();
  }
}

}  // namespace ko

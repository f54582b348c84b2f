// Threads that take parts of one job beside the thread that asks, so that work which splits into
// independent parts, such as enciphering a long run of pages, uses more than one processor.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/function_ref.h"

namespace ko {

class PartWorkers {
 public:
  // The threads start at the first job that has parts for them, so a process that never has such
  // a job never starts one.
  explicit PartWorkers(size_t helpers);
  PartWorkers(const PartWorkers&) = delete;
  PartWorkers& operator=(const PartWorkers&) = delete;
  ~PartWorkers();

  // How many parts can run at once: the helpers and the caller.
  size_t width() const { return helpers_ + 1; }

  // Calls `work` once for each part from 0 to `parts` - 1, some on the caller's thread and some
  // on the helpers', and returns when all have run; what they wrote is then the caller's to read.
  // A system that gives fewer threads leaves more of the parts to the caller, and so does a job
  // that comes from another thread while one is in hand: it runs all of its parts alone.
  void RunParts(size_t parts, FunctionRef<void(size_t part)> work);

 private:
  struct Job {
    FunctionRef<void(size_t)> work;
    size_t parts;
    std::atomic<size_t> next_part = 0;
    std::atomic<size_t> parts_done = 0;
  };

  static void TakeParts(Job& job);
  void StartThreads();
  void Help();

  const size_t helpers_;
  std::mutex mutex_;
  std::condition_variable job_posted_;
  std::condition_variable helper_left_;
  Job* job_ = nullptr;  // the job in hand, while its caller waits for it
  // Changed under the mutex; read without it by a helper that watches for the next job.
  std::atomic<uint64_t> jobs_posted_ = 0;
  std::atomic<bool> stopping_ = false;
  size_t helpers_in_job_ = 0;   // helpers that may still touch the job in hand
  size_t helpers_waiting_ = 0;  // helpers that wait to be woken
  bool started_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ko

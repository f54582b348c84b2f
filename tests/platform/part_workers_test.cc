/*
 * Tests that PartWorkers splits a job into numbered parts, runs each once on the helpers and the
 * calling thread, and returns only when all are done. Many jobs follow one another on the same
 * workers, since helpers must come back ready for the next.
 */
#include "platform/part_workers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace ko::test {
namespace {

// Each part of many jobs in a row runs once, and the job is over when RunParts returns.
TEST(PartWorkersTest, EveryPartOfEveryJobRunsOnceBeforeTheCallReturns) {
  for (const size_t helpers : {0U, 1U, 3U}) {
    PartWorkers workers(helpers);
    EXPECT_EQ(workers.width(), helpers + 1);
    for (size_t parts = 0; parts < 40; ++parts) {
      // Lives for one job only: a part still running after RunParts returned would count into
      // freed memory.
      std::vector<std::atomic<int>> runs(parts);
      workers.RunParts(parts, [&](size_t part) {
        // Slow parts let others finish first, so a return that did not wait for them would be
        // caught.
        if (part % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        ++runs[part];
      });
      for (size_t part = 0; part < parts; ++part) {
        ASSERT_EQ(runs[part], 1) << helpers << " helpers, part " << part << " of " << parts;
      }
    }
  }
}

TEST(PartWorkersTest, JobsFromTwoThreadsAtOnceEachRunEveryPartOnce) {
  PartWorkers workers(3);
  // Both threads share the workers, so a mix-up between their jobs shows as a count other than 1.
  const auto run_jobs = [&workers] {
    for (int job = 0; job < 200; ++job) {
      std::vector<std::atomic<int>> runs(8);
      workers.RunParts(runs.size(), [&](size_t part) { ++runs[part]; });
      for (const std::atomic<int>& count : runs) ASSERT_EQ(count, 1) << "job " << job;
    }
  };
  std::thread other(run_jobs);
  run_jobs();
  other.join();
}

TEST(PartWorkersTest, WithoutHelpersEveryPartRunsOnTheCaller) {
  PartWorkers workers(0);
  // Needs no mutex, as the parts run one after another on this thread.
  std::set<std::thread::id> threads;
  workers.RunParts(5, [&](size_t) { threads.insert(std::this_thread::get_id()); });
  EXPECT_THAT(threads, testing::ElementsAre(std::this_thread::get_id()));
}

// Four parts that each wait for all four to have started finish only if they run side by side.
TEST(PartWorkersTest, PartsRunSideBySide) {
  constexpr size_t kParts = 4;
  PartWorkers workers(kParts - 1);
  for (int job = 0; job < 3; ++job) {
    std::mutex mutex;
    std::condition_variable started;
    size_t running = 0;
    std::atomic<size_t> met = 0;
    workers.RunParts(kParts, [&](size_t) {
      std::unique_lock lock(mutex);
      ++running;
      started.notify_all();
      // The time limit turns a missing helper into a failed count instead of a hang.
      if (started.wait_for(lock, std::chrono::seconds(10), [&] { return running == kParts; })) {
        ++met;
      }
    });
    EXPECT_EQ(met, kParts) << "job " << job;
  }
}

}  // namespace
}  // namespace ko::test

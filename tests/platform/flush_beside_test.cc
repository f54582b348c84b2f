/*
 * Checks that a file's sync and the unlock after it can run on a worker thread beside the caller.
 * The first tests drive SyncWorkers alone; the others put a fake SystemFile under a File, start
 * the work with qFileStartFlushAndUnlock and collect both answers with qFileFinishFlushAndUnlock.
 * The fake's list of calls, with its note of which thread synced, shows the order: write, sync,
 * unlock, then whatever else was asked.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/sync_workers.h"
#include "support/status_matchers.h"

namespace ko::test {
namespace {

using testing::ElementsAre;

TEST(SyncWorkersTest, JobsRunBesideTheCallerAndTheWorkersWaitForThemAll) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> done = 0;
  std::vector<std::future<SyncedAndUnlocked>> answers;
  {
    // Two workers take five jobs, so three stay queued while Run returns. Leaving this scope
    // destroys the workers, which must finish all five first; the gate has to be opened inside it,
    // or that would wait forever.
    SyncWorkers workers(2);
    for (int i = 0; i < 5; ++i) {
      answers.push_back(workers.Run([&opened, &done] {
        opened.wait();
        ++done;
        return SyncedAndUnlocked{PlatformStatus::kOk, PlatformStatus::kNoSpace};
      }));
    }
    EXPECT_EQ(done, 0);  // the caller got here with every job still waiting
    gate.set_value();
  }
  EXPECT_EQ(done, 5);
  for (auto& answer : answers) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(answer.get().unlocked, PlatformStatus::kNoSpace);
  }
}

TEST(SyncWorkersTest, WithoutThreadsAJobRunsAtOnce) {
  SyncWorkers workers(0);
  bool ran = false;
  // Run itself does the job here, so ran is already set before the answer is asked for.
  std::future<SyncedAndUnlocked> answer = workers.Run([&ran] {
    ran = true;
    return SyncedAndUnlocked{};
  });
  EXPECT_TRUE(ran);
  EXPECT_OK(answer.get().synced);
}

// Notes each call, and holds its syncs until the test lets them go.
class GatedFile final : public SystemFile {
 public:
  GatedFile(bool may_run_beside, PlatformStatus sync_answer)
      : may_run_beside_(may_run_beside), sync_answer_(sync_answer) {}

  void OpenGate() { gate_.set_value(); }
  std::vector<std::string> calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
  }

  bool IsWritable() const override { return true; }
  std::optional<FileIdentity> Identity() const override { return std::nullopt; }
  PlatformResult<size_t> Read(uint64_t, MutableByteView buffer) override {
    Note("read");
    return buffer.size();
  }
  PlatformResult<size_t> Write(uint64_t, ByteView data) override {
    Note("write");
    return data.size();
  }
  PlatformResult<uint64_t> Size() override {
    Note("size");
    return 0;
  }
  PlatformStatus Resize(uint64_t) override { return PlatformStatus::kOk; }
  PlatformStatus Sync() override {
    // Waits before noting, so a sync still held at the gate does not show in calls().
    opened_.wait();
    Note(std::this_thread::get_id() == caller_ ? "sync" : "sync beside");
    return sync_answer_;
  }
  // Grants every lock without a note, so locks never appear in the expected lists.
  PlatformStatus TryLock(uint64_t, uint64_t, LockKind) override { return PlatformStatus::kOk; }
  PlatformStatus Unlock(uint64_t offset, uint64_t length) override {
    Note("unlock " + std::to_string(offset) + "+" + std::to_string(length));
    return PlatformStatus::kOk;
  }
  PlatformStatus Close() override { return PlatformStatus::kOk; }
  bool MayRunBeside() const override { return may_run_beside_; }

 private:
  void Note(std::string call) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  const bool may_run_beside_;
  const PlatformStatus sync_answer_;
  // The thread that builds the file counts as the caller; a sync on another one is noted as
  // beside.
  const std::thread::id caller_ = std::this_thread::get_id();
  std::promise<void> gate_;
  std::shared_future<void> opened_ = gate_.get_future().share();
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

struct GatedOpen {
  explicit GatedOpen(bool may_run_beside, PlatformStatus sync_answer = PlatformStatus::kOk) {
    auto gated = std::make_unique<GatedFile>(may_run_beside, sync_answer);
    // The pointer is taken before the move empties gated; it stays usable only while file keeps
    // the system file.
    system_file = gated.get();
    file = File(std::move(gated), kOpenSharedReadWrite);
  }
  GatedFile* system_file;
  File file;
};

TEST(FlushBesideTest, TheUnlockWaitsForTheSyncAndEveryOtherCallForBoth) {
  SyncWorkers workers(1);
  GatedOpen open(true);
  ASSERT_OK(open.file.qFileWriteAt(0, AsBytes("a")));
  open.file.qFileStartFlushAndUnlock(workers, 0, 512);
  EXPECT_THAT(open.system_file->calls(), ElementsAre("write"));  // the sync waits at its gate

  // The size call below blocks until sync and unlock are done, so another thread has to open the
  // gate. The pause leaves time for a size call that did not wait to be noted first, which would
  // fail the test.
  std::thread opener([&open] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    open.system_file->OpenGate();
  });
  EXPECT_OK(open.file.qFileGetSize());
  opener.join();
  EXPECT_THAT(open.system_file->calls(),
              ElementsAre("write", "sync beside", "unlock 0+512", "size"));
  const SyncedAndUnlocked done = open.file.qFileFinishFlushAndUnlock();
  EXPECT_OK(done.synced);
  EXPECT_OK(done.unlocked);
}

TEST(FlushBesideTest, AFailedSyncKeepsTheLockAndFailsEveryLaterFlush) {
  for (const bool beside : {true, false}) {
    SCOPED_TRACE(beside);
    SyncWorkers workers(1);
    GatedOpen open(beside, PlatformStatus::kFileFailure);
    open.system_file->OpenGate();
    ASSERT_OK(open.file.qFileWriteAt(0, AsBytes("a")));
    open.file.qFileStartFlushAndUnlock(workers, 0, 512);
    // A failed sync must not release the range: the unlock reports the sync's status and no unlock
    // is noted. The later flush fails from memory, without a second sync.
    const SyncedAndUnlocked done = open.file.qFileFinishFlushAndUnlock();
    EXPECT_EQ(done.synced, PlatformStatus::kFileFailure);
    EXPECT_EQ(done.unlocked, PlatformStatus::kFileFailure);
    EXPECT_EQ(open.file.qFileFlush(), PlatformStatus::kFileFailure);
    EXPECT_THAT(open.system_file->calls(), ElementsAre("write", beside ? "sync beside" : "sync"));
  }
}

TEST(FlushBesideTest, WithNothingToSyncTheUnlockComesAtOnce) {
  SyncWorkers workers(1);
  GatedOpen open(true);
  // Nothing was written, so no sync is due. The gate stays shut: a sync would hang at it and the
  // unlock would be missing from the list.
  open.file.qFileStartFlushAndUnlock(workers, 0, 512);
  EXPECT_THAT(open.system_file->calls(), ElementsAre("unlock 0+512"));
  EXPECT_OK(open.file.qFileFinishFlushAndUnlock().unlocked);
}

}  // namespace
}  // namespace ko::test

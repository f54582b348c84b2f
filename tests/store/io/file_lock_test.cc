/*
 * Checks the lock bracket around changes to a store file: what other opens see before the
 * outermost release, how long a wait lasts, and what a failed write, sync or unlock leaves behind.
 * A typical test locks, raises a header counter, releases or abandons, and reads the counter
 * again, often through a fresh handle that shows what has reached the disk. Waits are measured on
 * the fixture's clock_, and faults_ makes chosen file operations fail.
 */
#include "store/io/file_lock.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sync_workers.h"
#include "store/io/counter_field.h"
#include "store/pages/file_growth.h"
#include "support/child_process.h"
#include "support/store_fixture.h"

namespace ko::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Ge;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Lt;

// RaiseCounter reads and then writes, so two processes inside the lock together could write the
// same value and lose an increment. 8 children with 200 rounds each must give exactly 1600.
TEST(FileLockRaceTest, EightProcessesLoseNoIncrement) {
  StoreDirectory store;
  store.CreateStoreFile({kMessageIndexFile});

  ASSERT_TRUE(RunInChildren(8, [&](int child) {
    PostOfficeHandle& post_office = store.NewHandle();
    // Children 1, 3, 5 and 7 read only between locks, so half of the contenders must gain a
    // writable open with each lock and give it up again.
    post_office.mode().read_only = child % 2 == 1;
    post_office.mode().lock_stamps = true;
    StoreFile& file = Attach(post_office, {kMessageIndexFile});
    for (int i = 0; i < 200; ++i) ASSERT_OK(CommitRaisedCounter(file));
  }));

  EXPECT_THAT(Counter(Attach(store.NewHandle(), {kMessageIndexFile})), IsOkAndHolds(1600U));
  EXPECT_THAT(store.TroubleLines(), IsEmpty());
}

// Another client may wait for no open that writes, which is what the setting promises between
// locks. The open for reading that the lock sets aside serves again after it, unless the file on
// disk has been replaced meanwhile.
class ReadOnlySessionTest : public testing::Test {
 protected:
  ReadOnlySessionTest() { store_.CreateStoreFile({kMessageIndexFile}); }

  StoreFile& OpenReadOnly() {
    PostOfficeHandle& post_office = store_.NewHandle();
    post_office.mode().read_only = true;
    return Attach(post_office, {kMessageIndexFile});
  }

  StoreDirectory store_;
  const std::string path_ = store_.PathOf(FileSpec{kMessageIndexFile});
};

TEST_F(ReadOnlySessionTest, HoldsNoOpenForWritingBetweenLocks) {
  StoreFile& file = OpenReadOnly();
  const auto sole_writer_may_open = [&] { return qFileOpen(path_, kOpenSoleWriter).ok(); };

  ASSERT_OK(LockAndRaiseCounter(file));
  EXPECT_FALSE(sole_writer_may_open());
  EXPECT_FALSE(qFileOpen(path_, kOpenExclusiveRead).ok());
  ASSERT_OK(ReleaseFileLock(file));
  EXPECT_TRUE(sole_writer_may_open());
  EXPECT_THAT(Counter(Attach(store_.NewHandle(), {kMessageIndexFile})), IsOkAndHolds(1U));
}

// After the rename the path leads to the new file while the session still has the old one open.
// The lock must notice this, or the increment would go into a file that no later open by path can
// reach.
TEST_F(ReadOnlySessionTest, FollowsAFileReplacedBetweenLocks) {
  StoreFile& file = OpenReadOnly();
  const std::string copy = path_ + ".new";
  WriteWholeFile(copy, ReadWholeFile(path_));
  if (std::rename(copy.c_str(), path_.c_str()) != 0) {
    GTEST_SKIP() << "this system replaces no file that is open";
  }

  ASSERT_OK(LockAndRaiseCounter(file));
  EXPECT_THAT(qFileOpen(path_, kOpenExclusiveRead), FailsWith(PlatformStatus::kSharingViolation))
      << "the open for writing must mark the new file open itself";
  ASSERT_OK(ReleaseFileLock(file));
  ASSERT_OK_AND_ASSIGN(const File on_disk, qFileOpen(path_, kOpenSharedRead));
  EXPECT_TRUE(file.io().file.IsSameFileAs(on_disk));
  EXPECT_THAT(Counter(Attach(store_.NewHandle(), {kMessageIndexFile})), IsOkAndHolds(1U));
}

// file_ and rival_ are two opens of the same index file, so a lock taken through one keeps the
// other waiting.
class FileLockTest : public StoreTest {
 protected:
  // Notes each wait event with its time. The callback's result answers the waiting lock, and true
  // asks it to give up.
  void ListenToWaits(bool give_up) {
    file_.post_office().SetLockCallBack([this, give_up](LockWaitEvent event) {
      heard_.push_back(event);
      heard_at_.push_back(clock_.elapsed());
      return give_up;
    });
  }

  // Reads through a fresh handle, because file_ would also show its own uncommitted changes.
  Result<uint32_t> CounterOnDisk() { return Counter(OpenIndexFile()); }

  StoreFile& file_ = OpenIndexFile();
  StoreFile& rival_ = OpenIndexFile();
  std::vector<LockWaitEvent> heard_;
  std::vector<int64_t> heard_at_;
};

TEST_F(FileLockTest, OnlyTheOutermostUnlockCommitsAndUnlocks) {
  ASSERT_OK(AcquireFileLock(file_));
  // Takes the lock count to 2 and back to 1, so its release commits nothing and the disk keeps 0.
  ASSERT_OK(CommitRaisedCounter(file_));
  EXPECT_FALSE(IndexLockIsFree());
  EXPECT_THAT(CounterOnDisk(), IsOkAndHolds(0U));

  ASSERT_OK(ReleaseFileLock(file_));
  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_THAT(CounterOnDisk(), IsOkAndHolds(1U));
  EXPECT_EQ(ReleaseFileLock(file_), Status::kNotLocked);
  EXPECT_EQ(AbandonFileLock(file_), Status::kNotLocked);
}

TEST_F(FileLockTest, WaitReportsEverySixSecondsAndEndsAfterAMinute) {
  ASSERT_OK(AcquireFileLock(rival_));
  ListenToWaits(false);

  EXPECT_EQ(AcquireFileLock(file_), Status::kLockTimeout);

  EXPECT_FALSE(file_.is_locked());
  EXPECT_THAT(clock_.elapsed(), AllOf(Ge(61'000), Lt(62'500)));
  ASSERT_GE(heard_.size(), 9U);
  std::vector<LockWaitEvent> expected(heard_.size(), LockWaitEvent::kGoesOn);
  expected.front() = LockWaitEvent::kBegun;
  expected.back() = LockWaitEvent::kOver;
  EXPECT_EQ(heard_, expected);
  // The first event is measured from the start of the wait, since even kBegun comes only after six
  // seconds. The last is left out, because kOver comes when the wait ends, not after a full
  // interval.
  for (size_t i = 0; i + 1 < heard_.size(); ++i) {
    EXPECT_THAT(heard_at_[i] - (i == 0 ? 0 : heard_at_[i - 1]), AllOf(Ge(6000), Lt(7500)));
  }
  EXPECT_THAT(store_.TroubleLines(), ElementsAre(HasSubstr("/S=Warn /E=Lock ")));
  EXPECT_FALSE(file_.post_office().poisoned());
}

// The callback answers true from the start, but only its answer to kGoesOn ends the wait. The
// status is that of a timeout, yet giving up logs no trouble.
TEST_F(FileLockTest, CallbackCanGiveUpFromItsSecondCallOn) {
  ASSERT_OK(AcquireFileLock(rival_));
  ListenToWaits(true);

  EXPECT_EQ(AcquireFileLock(file_), Status::kLockTimeout);

  EXPECT_THAT(heard_,
              ElementsAre(LockWaitEvent::kBegun, LockWaitEvent::kGoesOn, LockWaitEvent::kOver));
  EXPECT_THAT(store_.TroubleLines(), IsEmpty());
}

TEST_F(FileLockTest, WaiterSeesWhatTheHolderCommitted) {
  ASSERT_OK(LockAndRaiseCounter(rival_));
  ListenToWaits(false);
  clock_.OnSleep([&] {
    // 9 seconds lie between the first report, due before 7.5, and the second, due after 12, so
    // kGoesOn is not heard. The check of is_locked keeps later sleeps from releasing twice.
    if (clock_.elapsed() < 9000 || !rival_.is_locked()) return;
    EXPECT_OK(ReleaseFileLock(rival_));
  });

  ASSERT_OK(AcquireFileLock(file_));

  // file_ was opened before the counter rose, so the lock must have refreshed its view of the
  // header.
  EXPECT_THAT(Counter(file_), IsOkAndHolds(1U));
  EXPECT_THAT(heard_, ElementsAre(LockWaitEvent::kBegun, LockWaitEvent::kOver));
}

TEST_F(FileLockTest, ReadOnlySessionWritesOnlyWhileItHoldsTheLock) {
  PostOfficeOpenBlock block;
  block.flags.read_only = true;
  StoreFile& file = OpenIndexFile(block);
  const auto writable = [&] { return file.io().file.mode().writes(); };
  EXPECT_FALSE(writable());

  ASSERT_OK(CommitRaisedCounter(file));
  EXPECT_FALSE(writable());

  ASSERT_OK(LockFileSimple(file));
  EXPECT_TRUE(writable());
  ASSERT_OK(UnlockFileSimple(file));
  EXPECT_FALSE(writable());

  // A failed attempt must also leave the session without a writable open, and still able to read.
  ASSERT_OK(AcquireFileLock(rival_));
  EXPECT_EQ(AcquireFileLock(file), Status::kLockTimeout);
  EXPECT_FALSE(writable());
  EXPECT_THAT(Counter(file), IsOkAndHolds(1U));
}

TEST_F(FileLockTest, SimpleLockWaitsOnlyWhenAskedAndLeavesABracketItsLock) {
  ASSERT_OK(AcquireFileLock(rival_));
  EXPECT_EQ(LockFileSimple(file_), Status::kRangeLocked);
  EXPECT_EQ(clock_.elapsed(), 0);
  EXPECT_EQ(LockFileSimple(file_, SimpleLockWait::kWait), Status::kLockTimeout);

  // rival_ already holds the lock through its bracket, so the simple pair must not let go of it.
  ASSERT_OK(LockFileSimple(rival_));
  ASSERT_OK(UnlockFileSimple(rival_));
  EXPECT_FALSE(IndexLockIsFree());
}

TEST_F(FileLockTest, InnerAbandonWithoutAChangeKeepsTheOuterChanges) {
  ASSERT_OK(LockAndRaiseCounter(file_));
  ASSERT_OK(AcquireFileLock(file_));
  ASSERT_OK(AbandonFileLock(file_));

  ASSERT_OK(ReleaseFileLock(file_));
  EXPECT_THAT(CounterOnDisk(), IsOkAndHolds(1U));
}

// The counter goes to 1 and is flushed, then to 2 in the outer bracket and 3 in the inner one. The
// inner abandon throws away 3 and 2 together. After that the outer bracket can write nothing:
// raising, flushing and releasing answer kDamaged, though the release still unlocks. The next
// bracket starts from 1 and commits 2.
TEST_F(FileLockTest, InnerAbandonAfterAChangeVoidsAllButWhatWasFlushed) {
  ASSERT_OK(LockAndRaiseCounter(file_));
  ASSERT_OK(FlushLockedFile(file_));
  ASSERT_OK(RaiseCounter(file_));
  ASSERT_OK(LockAndRaiseCounter(file_));
  ASSERT_OK(AbandonFileLock(file_));

  EXPECT_THAT(Counter(file_), IsOkAndHolds(1U));
  EXPECT_EQ(RaiseCounter(file_), Status::kDamaged);
  EXPECT_EQ(FlushLockedFile(file_), Status::kDamaged);
  EXPECT_EQ(ReleaseFileLock(file_), Status::kDamaged);
  EXPECT_TRUE(IndexLockIsFree());

  ASSERT_OK(CommitRaisedCounter(file_));
  EXPECT_THAT(CounterOnDisk(), IsOkAndHolds(2U));
}

// Fails write 1, then write 2 and so on, until the release makes too few writes for the fault to
// strike. A single failure must be retried and leave a warning; a lasting one must end in
// kFileFailure and an error.
TEST_F(FileLockTest, EveryWriteOfACommitIsRetriedOrEndsWithAnErrorAndNoLock) {
  for (const int times : {1, kLasting}) {
    for (int at = 1;; ++at) {
      SCOPED_TRACE(testing::Message() << "write " << at << " fails " << times << " times");
      store_.CreateStoreFile({kDirectoryFile});
      PostOfficeHandle& post_office = store_.NewHandle();
      StoreFile& file = Attach(post_office, {kDirectoryFile});
      ASSERT_OK(AcquireFileLock(file));
      ASSERT_OK(ExtendStoreFile(file, 1200, Placement::kBlock));

      // Set after the file has been extended, so that the fault can strike only the writes of the
      // release.
      faults_.Inject({FileOperation::kWrite, "qvpods", at, times});
      const Status status = ReleaseFileLock(file);
      const bool struck = faults_.strikes() > 0;
      faults_.Reset();

      EXPECT_TRUE(LockIsFree(file.path()));
      store_.CloseHandle(post_office);
      if (!struck) {
        EXPECT_GT(at, 2);  // the three new pages in one write, and the header
        break;
      }
      EXPECT_EQ(status, times == 1 ? Status::kOk : Status::kFileFailure);
      EXPECT_THAT(store_.TroubleLines(),
                  ElementsAre(HasSubstr(times == 1 ? "/S=Warn /E=Write " : "/S=Err /E=Write ")));
      store_.Write("qvnft.lg", "");
    }
  }
}

TEST_F(FileLockTest, FailedSyncIsAnErrorAndStillUnlocks) {
  ASSERT_OK(LockAndRaiseCounter(file_));
  faults_.Inject({FileOperation::kSync, "qvpomi"});

  EXPECT_EQ(ReleaseFileLock(file_), Status::kFileFailure);

  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_THAT(store_.TroubleLines(), ElementsAre(HasSubstr("/S=Err /E=Write ")));
  // After a failed sync the handle refuses further locks, whereas after an abandon the next
  // bracket works again.
  EXPECT_EQ(AcquireFileLock(file_), Status::kDamaged);
}

TEST_F(FileLockTest, AReleaseBesideCommitsAsUsualAndALaterLockFinishesItFirst) {
  SyncWorkers workers(1);
  ASSERT_OK(LockAndRaiseCounter(file_));
  ASSERT_OK(StartFileLockRelease(file_, workers));
  EXPECT_OK(FinishFileLockRelease(file_));
  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_THAT(CounterOnDisk(), IsOkAndHolds(1U));

  ASSERT_OK(LockAndRaiseCounter(file_));
  ASSERT_OK(StartFileLockRelease(file_, workers));
  // The release may still be running here. The lock finishes it first, and the count of 1 shows a
  // new bracket, not one nested in the old.
  ASSERT_OK(AcquireFileLock(file_));
  EXPECT_EQ(file_.lock_count(), 1);
  ASSERT_OK(ReleaseFileLock(file_));
  EXPECT_OK(FinishFileLockRelease(file_));  // the answer waits for the owner of the release
  EXPECT_THAT(CounterOnDisk(), IsOkAndHolds(2U));
}

TEST_F(FileLockTest, FailedSyncBesideIsAnErrorAndStillUnlocks) {
  SyncWorkers workers(1);
  ASSERT_OK(LockAndRaiseCounter(file_));
  faults_.Inject({FileOperation::kSync, "qvpomi"});
  ASSERT_OK(StartFileLockRelease(file_, workers));

  EXPECT_EQ(FinishFileLockRelease(file_), Status::kFileFailure);

  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_THAT(store_.TroubleLines(), ElementsAre(HasSubstr("/S=Err /E=Write ")));
  EXPECT_EQ(AcquireFileLock(file_), Status::kDamaged);
}

TEST_F(FileLockTest, LastUnlockThatFailsWithoutPoisoningThrowsTheChangesAway) {
  file_.post_office().mode().tolerate_checksum_errors = true;
  ASSERT_OK(LockAndRaiseCounter(file_));
  const std::string before = ReadWholeFile(file_.path());
  // The server keeps answering the read-back with what it had before.
  faults_.BeforeEachCall([&](const FileCall& call) {
    // Puts the old bytes back before each read, so the read-back does not match what the release
    // wrote, and the release must fail.
    if (call.operation == FileOperation::kRead) WriteWholeFile(file_.path(), before);
  });

  EXPECT_EQ(ReleaseFileLock(file_), Status::kDamaged);

  faults_.BeforeEachCall(nullptr);
  EXPECT_FALSE(file_.post_office().poisoned());
  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_THAT(Counter(file_), IsOkAndHolds(0U));
}

// With 301 failures the 302nd try succeeds; with 302 no try is left and the release answers
// kUnlockFailed. Both runs wait 200 ms between tries, 301 times or 60,200 ms, which makes 120,400
// ms together.
TEST_F(FileLockTest, UnlockIsTried302TimesAndThenClosingFreesTheLock) {
  ASSERT_OK(AcquireFileLock(file_));
  faults_.Inject({FileOperation::kUnlock, "qvpomi", 1, 301});
  EXPECT_OK(ReleaseFileLock(file_));

  ASSERT_OK(AcquireFileLock(file_));
  faults_.Inject({FileOperation::kUnlock, "qvpomi", 1, 302});
  EXPECT_EQ(ReleaseFileLock(file_), Status::kUnlockFailed);

  EXPECT_EQ(clock_.elapsed(), 2 * 301 * 200);
  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_THAT(store_.TroubleLines(), ElementsAre(HasSubstr("/S=Warn /E=Unlock ")));
  EXPECT_OK(CommitRaisedCounter(file_));
}

}  // namespace
}  // namespace ko::test

/*
 * Changes store files through caches far too small for them, so that changed pages have to be
 * parked in a swap file, and checks what then reaches the store file. A test locks a file, appends
 * or overwrites, and may look at SwapFiles() while the lock is held. It then releases, discards or
 * abandons and compares the bytes, often through a fresh handle so that the answer comes from disk
 * and not from the cache that made the change.
 */
#include "store/pages/swap_file.h"

#include <random>

#include "page_fixture.h"
#include "store/pages/commit.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class SwapFileTest : public PageLayerTest {
 protected:
  // The digits after QV are hour, minute and second in hexadecimal: a, 14 and 1e are 10, 20 and
  // 30.
  static constexpr const char* kSwapName = "QVa141e.SWP";  // at 10:20:30
  // Forty page bodies against the 7 or 16 cache entries asked for below: a change of this size
  // cannot stay in memory.
  const Bytes large_ = NoiseBytes(40 * kPageBodySize);
};

TEST_F(SwapFileTest, ChangeFarLargerThanTheCacheCommitsWholeOrNotAtAll) {
  StoreFile& file = OpenWithSmallCache();
  Bytes committed = NoiseBytes(100 * kPageBodySize + 30);
  const uint32_t start = CommitBytes(file, committed);
  std::mt19937 random(4);

  // Each outcome is followed by the other, so anything a discard or a commit leaves behind would
  // spoil the next round. A commit makes the data 40 bodies longer, a discard puts the end back.
  for (const bool commits : {false, true, false, true}) {
    const std::string on_disk = store_.Read(kIndexName);
    Bytes model = committed;
    ASSERT_OK(AcquireFileLock(file));
    AppendBytes(file, large_);
    ByteWriter(model).Append(large_);
    for (uint32_t change = 0; change < 150; ++change) {
      const Bytes patch = NoiseBytes(random() % 700, change);
      // The remainder keeps the end of the patch at least one byte before the end of the model, so
      // the write stays within the space already there. A patch may be empty.
      const auto at = static_cast<uint32_t>(random() % (model.size() - patch.size()));
      ASSERT_OK(WriteFileBytes(file, start + at, patch));
      CopyBytes(patch, MutableByteView(model).subspan(at));
    }
    EXPECT_THAT(BytesAt(file, start, model.size()), IsOkAndHolds(model));
    EXPECT_THAT(SwapFiles(), ElementsAre(kSwapName));
    EXPECT_EQ(store_.Read(kIndexName), on_disk);

    if (commits) {
      ASSERT_OK(ReleaseFileLock(file));
      committed = model;
    } else {
      ASSERT_OK(DiscardStoreFileChanges(file, AfterDiscard::kLeaveLockLevel));
      EXPECT_EQ(store_.Read(kIndexName), on_disk);
    }
    EXPECT_THAT(SwapFiles(), IsEmpty());
    EXPECT_THAT(BytesAt(file, start, committed.size()), IsOkAndHolds(committed));
    EXPECT_THAT(BytesAt(OpenIndexFile(), start, committed.size()), IsOkAndHolds(committed));
  }
}

// Old pages are written after the header, so the commit must have every one of them before it
// writes anything.
TEST_F(SwapFileTest, SwapReadThatFailsAtTheCommitLeavesTheFileAsItWasOrIsTriedAgain) {
  const Bytes committed = NoiseBytes(100 * kPageBodySize);
  const uint32_t start = CommitBytes(OpenIndexFile(), committed);
  const struct {
    int times;
    std::string line;
  } cases[] = {{1, "/S=Warn /E=Read "}, {kLasting, "/S=Err /E=Read "}};

  for (const auto& [times, line] : cases) {
    SCOPED_TRACE(line);
    const std::string on_disk = store_.Read(kIndexName);
    StoreFile& file = OpenWithSmallCache();
    Bytes model = committed;
    ASSERT_OK(AcquireFileLock(file));
    for (uint32_t at = 0; at < model.size(); at += 2 * kPageBodySize) {
      const Bytes patch = NoiseBytes(10, at);
      ASSERT_OK(WriteFileBytes(file, start + at, patch));
      CopyBytes(patch, MutableByteView(model).subspan(at));
    }
    const Bytes appended = NoiseBytes(10, 1);
    AppendBytes(file, appended);
    ByteWriter(model).Append(appended);
    ASSERT_THAT(SwapFiles(), ElementsAre(kSwapName));

    // Injected after the last change, so the swap reads that fail are those of the release itself.
    faults_.Inject({FileOperation::kRead, ".SWP", 1, times});
    const Status released = ReleaseFileLock(file);
    faults_.Reset();
    EXPECT_TRUE(IndexLockIsFree());
    EXPECT_THAT(SwapFiles(), IsEmpty());
    EXPECT_THAT(store_.TroubleLines(), testing::Contains(testing::HasSubstr(line)));
    if (times == kLasting) {
      EXPECT_NE(released, Status::kOk);
      // EXPECT_TRUE on the comparison keeps two whole files out of the failure message.
      EXPECT_TRUE(store_.Read(kIndexName) == on_disk) << "the file changed";
      // After a commit that failed for good this handle takes no further lock; the loop opens a
      // new one for each case.
      EXPECT_EQ(AcquireFileLock(file), Status::kDamaged);
    } else {
      EXPECT_OK(released);
      EXPECT_THAT(BytesAt(OpenIndexFile(), start, model.size()), IsOkAndHolds(model));
    }
  }
}

TEST_F(SwapFileTest, TwoHandlesParkInTheSameSecondAndShowNoPlainText) {
  store_.CreateStoreFile({kDirectoryFile});
  StoreFile& keyed = OpenWithSmallCache();
  StoreFile& bare = Attach(store_.NewHandle({.cache_pages = 7}), {kDirectoryFile});
  const std::string secret(large_.size(), 's');

  // Both locks are held at once, so both swap files exist together and the second needs another
  // name.
  for (StoreFile* file : {&keyed, &bare}) {
    ASSERT_OK(AcquireFileLock(*file));
    AppendBytes(*file, AsBytes(secret));
  }
  EXPECT_THAT(SwapFiles(), ElementsAre(kSwapName, "QVa141f.SWP"));
  const auto is_opaque = testing::Not(testing::HasSubstr("ssssss"));
  for (const std::string& name : SwapFiles()) EXPECT_THAT(temp_.Read(name), is_opaque);

  for (StoreFile* file : {&keyed, &bare}) {
    ASSERT_OK(ReleaseFileLock(*file));
    EXPECT_THAT(ReadWholeFile(file->path()), is_opaque);
    EXPECT_THAT(BytesAt(*file, kNewFileEnd, secret.size()), IsOkAndHolds(ToBytes(AsBytes(secret))));
  }
}

TEST_F(SwapFileTest, ParkedPagesComeBackWhenAnotherFileMakesRoom) {
  store_.CreateStoreFile({kDirectoryFile});
  StoreFile& file = OpenIndexFile({.cache_pages = 16});
  // Attached to the same post office as file, so both draw on the one cache of 16 entries.
  StoreFile& other = Attach(file.post_office(), {kDirectoryFile});
  const Bytes small = NoiseBytes(5 * kPageBodySize, 2);
  ASSERT_OK(AcquireFileLock(file));
  ASSERT_OK(AcquireFileLock(other));
  const uint32_t offset = AppendBytes(file, small);
  AppendBytes(other, large_);

  // Abandoning drops the other file's changes and frees their entries. The swap file is then gone
  // although file is still locked and uncommitted, so its pages must be back in memory.
  ASSERT_OK(AbandonFileLock(other));
  EXPECT_THAT(SwapFiles(), IsEmpty());
  ASSERT_OK(ReleaseFileLock(file));
  EXPECT_THAT(BytesAt(OpenIndexFile(), offset, small.size()), IsOkAndHolds(small));
}

// Of 16 entries the header holds one, and the first 15 new pages take the others. The 16th finds
// none that could be had again and parks 8; each park after it comes once fewer than 4 are left.
TEST_F(SwapFileTest, HalfTheCacheIsParkedAtOnceWhenLessThanAQuarterCouldBeHadAgain) {
  StoreFile& file = OpenIndexFile({.cache_pages = 16});
  ASSERT_OK(AcquireFileLock(file));
  std::vector<std::pair<uint32_t, int>> parks;  // the new page that had to wait, and how many went
  int parked = 0;
  for (uint32_t page = 0; page < 30; ++page) {
    AppendBytes(file, NoiseBytes(kPageBodySize, page));
    const int now = faults_.Count(FileOperation::kWrite, ".SWP");
    if (now != parked) parks.emplace_back(page, now - parked);
    parked = now;
  }
  // After the first park 8 entries can be had; pages 15 to 19 take five and leave 3, so page 20
  // parks 8 more. Those 11 serve pages 20 to 27, which again leaves 3, and page 28 parks.
  EXPECT_THAT(parks, ElementsAre(Pair(15, 8), Pair(20, 8), Pair(28, 8)));
  ASSERT_OK(ReleaseFileLock(file));
}

TEST_F(SwapFileTest, WithoutDeferredWritesPagesGoStraightToTheirFile) {
  StoreFile& file = OpenIndexFile({.cache_pages = 7, .flags = {.deferred_writes = false}});
  ASSERT_OK(AcquireFileLock(file));
  const uint32_t offset = AppendBytes(file, large_);
  EXPECT_THAT(SwapFiles(), IsEmpty());
  // At most 7 pages of some 40 can still be waiting in the cache, so more than half must be in the
  // file before the release.
  EXPECT_GT(store_.Read(kIndexName).size(), large_.size() / 2);

  ASSERT_OK(ReleaseFileLock(file));
  EXPECT_THAT(BytesAt(OpenIndexFile(), offset, large_.size()), IsOkAndHolds(large_));
}

TEST_F(SwapFileTest, ExtensionThatCannotParkFailsAndCanBeRepeated) {
  StoreFile& file = OpenWithSmallCache();
  ASSERT_OK(AcquireFileLock(file));
  faults_.Inject({FileOperation::kWrite, ".SWP", 5, kLasting, FaultEffect::kFullDisk});
  EXPECT_THAT(ExtendStoreFile(file, 20000, Placement::kBlock), FailsWith(Status::kSwapFailed));

  faults_.Reset();
  // Landing at kNewFileEnd shows that the failed extension took no space, and the lock taken
  // before it still holds.
  EXPECT_EQ(AppendBytes(file, large_), kNewFileEnd);
  ASSERT_OK(ReleaseFileLock(file));
  EXPECT_THAT(BytesAt(OpenIndexFile(), kNewFileEnd, large_.size()), IsOkAndHolds(large_));
}

TEST_F(SwapFileTest, CutSlotIsNeverWrittenHome) {
  StoreFile& file = OpenWithSmallCache();
  ASSERT_OK(AcquireFileLock(file));
  AppendBytes(file, large_);
  CutFile(temp_.PathOf(kSwapName), 10 * kPageSize + 100);

  EXPECT_EQ(ReleaseFileLock(file), Status::kSwapFailed);
  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_THAT(SwapFiles(), IsEmpty());
  // The end on disk is still that of a new file: the failed release committed nothing.
  EXPECT_EQ(OpenIndexFile().pages().ends.record_space, kNewFileEnd);
}

}  // namespace
}  // namespace ko::test

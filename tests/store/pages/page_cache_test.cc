/*
 * Checks which pages the cache keeps, which it gives up, and when it has to go back to the file.
 * Pages come from three places: an entry of the cache, the copy kept of an earlier read around a
 * page, or the file. The tests tell these apart by resetting the fault counters and then counting
 * reads. A cache of seven entries, one of them taken by the header page, makes evictions easy to
 * bring about. Later tests cover damage, retries and changes by another session.
 */
#include "store/pages/page_cache.h"

#include "page_fixture.h"
#include "store/pages/commit.h"

namespace ko::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

using PageCacheTest = PageLayerTest;

// A pinned page cannot be evicted, so with the header and six pins there is no entry left for page
// 7. Dropping the last pin frees one.
TEST_F(PageCacheTest, HoldsAsManyPinnedPagesAsItHasEntries) {
  StoreFile& file = OpenWithSmallCache();
  CommitBytes(file, NoiseBytes(10 * kPageBodySize));

  std::vector<PagePin> pins;
  for (uint32_t number = 1; number <= 6; ++number) {  // the header page is the seventh
    ASSERT_OK_AND_ASSIGN(pins.emplace_back(), GetPage(file, number));
  }
  EXPECT_THAT(GetPage(file, 7), FailsWith(Status::kCacheFull));
  pins.pop_back();
  EXPECT_OK(GetPage(file, 7));
  EXPECT_THAT(GetPage(file, kLastPageNumber + 1), FailsWith(Status::kBadPageNumber));
}

TEST_F(PageCacheTest, EvictsThePageThatWasUsedLongestAgo) {
  CommitBytes(OpenIndexFile(), NoiseBytes(10 * kPageBodySize));
  StoreFile& file = OpenWithSmallCache();
  // Asking for page 1 again makes page 2 the one unused for longest, so page 7 takes its entry.
  for (const uint32_t number : {1u, 2u, 3u, 4u, 5u, 6u, 1u, 7u}) ASSERT_OK(GetPage(file, number));

  file.pages().read_around.Forget();  // which would bring the page back without a read

  faults_.Reset();
  // Page 2 is left out and asked for last, because bringing it in evicts another page and would
  // upset the count.
  for (const uint32_t number : {1u, 3u, 4u, 5u, 6u, 7u}) ASSERT_OK(GetPage(file, number));
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 0);
  ASSERT_OK(GetPage(file, 2));
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 1);
}

TEST_F(PageCacheTest, PageLetGoComesBackFromItsReadAroundUnlessWrittenOrTooOld) {
  CommitBytes(OpenIndexFile(), NoiseBytes(12 * kPageBodySize));
  StoreFile& file = OpenWithSmallCache();
  for (const uint32_t number : {1u, 2u, 3u, 4u, 5u, 6u, 1u, 7u}) ASSERT_OK(GetPage(file, number));
  faults_.Reset();
  ASSERT_OK(GetPage(file, 2));  // the first page that went
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 0);
  // No earlier read can be as recent as UINT64_MAX, so neither the cache nor a kept copy will do.
  ASSERT_OK(file.post_office().page_cache().GetPageReadSince(file, 9, UINT64_MAX));
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 1);

  ASSERT_OK(AcquireFileLock(file));
  {
    ASSERT_OK_AND_ASSIGN(PagePin pin, GetPage(file, 3));
    ASSERT_OK_AND_ASSIGN(const MutableByteView body, pin.MarkPageDirty());
    std::fill(body.begin(), body.end(), 9);
  }
  ASSERT_OK(ReleaseFileLock(file));
  // Seven pages pass through the six entries beside the header, which drives page 3 out. The copy
  // from the first read around it predates the change, so page 3 must now come from the file, with
  // its nines.
  for (uint32_t number = 4; number <= 10; ++number) ASSERT_OK(GetPage(file, number));  // 3 goes
  faults_.Reset();
  ASSERT_OK_AND_ASSIGN(const PagePin pin, GetPage(file, 3));
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 1);
  EXPECT_EQ(ToBytes(pin.body()), Bytes(kPageBodySize, 9));
}

// Each part starts 40 pages after the last, at 1, 41, 81 and so on, and gets a run of its own. The
// walk takes one page from each part in turn, so a single kept run would be replaced at each step.
TEST_F(PageCacheTest, PartsOfAFileKeepTheirReadsAroundWhileAWalkGoesBetweenThem) {
  constexpr size_t kParts = PagesReadAround::kRuns;
  constexpr uint32_t kApart = 40;  // more than a run's pages
  CommitBytes(OpenIndexFile(), NoiseBytes((kParts + 2) * kApart * kPageBodySize));
  StoreFile& file = OpenWithSmallCache();
  const auto part = [](size_t index) { return 1 + static_cast<uint32_t>(index) * kApart; };
  for (size_t index = 0; index < kParts; ++index) ASSERT_OK(GetPage(file, part(index)));
  faults_.Reset();
  for (uint32_t step = 1; step <= 20; ++step) {  // far more pages than the cache holds
    for (size_t index = 0; index < kParts; ++index) ASSERT_OK(GetPage(file, part(index) + step));
  }
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 0);

  ASSERT_OK(GetPage(file, part(kParts)));  // one more part takes the room of the one read first
  // Still within the run of its part, so the one read counted is that of the new part. Page 21 of
  // the first part then costs a second read, as its run was given up.
  ASSERT_OK(GetPage(file, part(kParts - 1) + 21));
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 1);
  ASSERT_OK(GetPage(file, part(0) + 21));
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 2);
}

// held[i] stands for page 10 + i, so forgetting 2 pages from 12 clears the third and fourth. A
// range may start below the run, where an unsigned first - 10 would wrap, or reach past its end.
// An empty range clears nothing.
TEST(PageRunCopyTest, ForgetsOnlyThePagesOfTheRangeThatItHolds) {
  const struct {
    uint32_t first;
    size_t count;
    std::vector<bool> held;  // of pages 10 to 14
  } cases[] = {
      {0, 10, {true, true, true, true, true}},       {0, 11, {false, true, true, true, true}},
      {12, 2, {true, true, false, false, true}},     {14, 9, {true, true, true, true, false}},
      {15, 3, {true, true, true, true, true}},       {12, 0, {true, true, true, true, true}},
      {0, 100, {false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    PageRunCopy run{.first_number = 10, .held = std::vector<bool>(5, true)};
    run.ForgetPages(c.first, c.count);
    EXPECT_EQ(run.held, c.held) << "from " << c.first << ", " << c.count;
  }
}

TEST_F(PageCacheTest, PagesThatARunBringsInTakeNoEntryUntilTheyAreAskedFor) {
  store_.CreateStoreFile({kDirectoryFile});
  CommitBytes(OpenIndexFile(), NoiseBytes(10 * kPageBodySize));
  StoreFile& file = OpenWithSmallCache();
  StoreFile& other = Attach(file.post_office(), {kDirectoryFile});
  CommitBytes(other, NoiseBytes(40 * kPageBodySize));
  for (const uint32_t number : {1u, 2u, 3u}) ASSERT_OK(GetPage(file, number));
  file.pages().read_around.Forget();  // which would bring the pages back without a read

  faults_.Reset();
  // Two header pages, pages 1 to 3 and page 20 take six of the seven entries. Had the other pages
  // of this read taken entries as well, pages 1 to 3 would be gone and would need reads of their
  // own.
  ASSERT_OK(GetPage(other, 20));  // one read of some 30 pages
  for (const uint32_t number : {1u, 2u, 3u}) ASSERT_OK(GetPage(file, number));
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 1);
  ASSERT_OK(GetPage(other, 21));
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 1);
}

TEST_F(PageCacheTest, DroppedPageStaysReadableForItsPinButIsNeverFoundOrWritten) {
  StoreFile& file = OpenWithSmallCache();
  const Bytes old_bytes = NoiseBytes(20 * kPageBodySize);
  const uint32_t offset = CommitBytes(file, old_bytes);

  ASSERT_OK(AcquireFileLock(file));
  ASSERT_OK_AND_ASSIGN(PagePin pin, GetPage(file, 1));
  ASSERT_OK_AND_ASSIGN(const MutableByteView body, pin.MarkPageDirty());
  std::fill(body.begin(), body.end(), 7);
  // The pin outlives the discard. It keeps the changed bytes in view, while a lookup by number
  // finds the old ones, and it can no longer be marked as changed, since it has no entry to be
  // written from.
  ASSERT_OK(DiscardStoreFileChanges(file));

  EXPECT_THAT(BytesAt(file, offset, old_bytes.size()), IsOkAndHolds(old_bytes));
  EXPECT_EQ(ToBytes(pin.body()), Bytes(kPageBodySize, 7));
  EXPECT_THAT(pin.MarkPageDirty(), FailsWith(Status::kNoCacheEntry));
  faults_.Reset();
  EXPECT_EQ(ReleaseFileLock(file), Status::kDamaged);  // the change is lost, so is the bracket
  EXPECT_EQ(faults_.Count(FileOperation::kWrite), 0);
}

// The calls that check the lock before touching a page just return a status. Marking a pinned page
// is an internal error, which poisons the post office and leaves the only trouble line.
TEST_F(PageCacheTest, ChangeWithoutTheLockIsRefusedAndOnlyABarePagePoisons) {
  StoreFile& file = OpenIndexFile();
  EXPECT_EQ(WriteFileBytes(file, 0, NoiseBytes(1)), Status::kNotLocked);
  EXPECT_THAT(ExtendStoreFile(file, 1, Placement::kBlock), FailsWith(Status::kNotLocked));
  EXPECT_FALSE(file.post_office().poisoned());

  ASSERT_OK_AND_ASSIGN(PagePin pin, GetPage(file, 0));
  EXPECT_THAT(pin.MarkPageDirty(), FailsWith(Status::kNotLocked));
  EXPECT_TRUE(file.post_office().poisoned());
  EXPECT_THAT(store_.TroubleLines(), ElementsAre(HasSubstr("/S=Err /E=Internal01")));
}

TEST_F(PageCacheTest, ReadThatARetryCuresIsOnlyAWarning) {
  const Bytes bytes = NoiseBytes(600);
  const uint32_t offset = CommitBytes(OpenIndexFile(), bytes);
  StoreFile& file = OpenIndexFile();

  // The first read brings in pages 1 and 2 and garbles the end of 2, which only 2 needs: so 2 is
  // read alone, and garbled twice more.
  faults_.Inject({FileOperation::kRead, kIndexName, 1, 3, FaultEffect::kGarble});
  EXPECT_THAT(BytesAt(file, offset, bytes.size()), IsOkAndHolds(bytes));
  // The trouble line gives the file offset in hex: pages are 512 bytes and page 0 lies at 400, so
  // page 2 is at 800. /R=2 counts the two bad reads of page 2 alone, not the garbled run.
  EXPECT_THAT(store_.TroubleLines(), ElementsAre(AllOf(HasSubstr("/S=Warn /E=ReadCRC"),
                                                       HasSubstr("/O=800 "), HasSubstr("/R=2 "))));
  EXPECT_FALSE(file.post_office().poisoned());
}

TEST_F(PageCacheTest, FlippedByteOrCutAnywhereGivesAStatusAndNoData) {
  const Bytes bytes = NoiseBytes(1000);
  const uint32_t offset = CommitBytes(OpenIndexFile(), bytes);
  const std::string intact = store_.Read(kIndexName);
  // Attaches through a new handle on each call, so no page from an earlier round can hide the
  // damage. The range spans pages 0 to 2, so a fault in any of them is met.
  const auto read_back = [&]() -> Result<Bytes> {
    KO_ASSIGN_OR_RETURN(StoreFile* const file,
                        AttachStoreFile(store_.NewHandle(), {kMessageIndexFile}));
    return BytesAt(*file, offset, bytes.size());
  };

  // A step of 73 shares no factor with the page size, so the faults fall at different places
  // within the pages. The intact file is put back before each one.
  for (size_t at = kKeyPageOffset; at < intact.size(); at += 73) {
    store_.Write(kIndexName, intact);
    FlipByte(store_.PathOf(kIndexName), at);
    const int64_t start = clock_.elapsed();
    EXPECT_THAT(read_back(), FailsWith(Status::kDamaged)) << "flipped at " << at;
    // Twenty attempts with a wait of 200 between them make 19 waits.
    EXPECT_EQ(clock_.elapsed() - start, 19 * 200);
    EXPECT_THAT(store_.TroubleLines().back(),
                AllOf(HasSubstr("/S=Err /E=ReadCRC"), HasSubstr("/R=20 ")));

    store_.Write(kIndexName, intact.substr(0, at));
    EXPECT_THAT(read_back(), FailsWith(Status::kDamaged)) << "cut at " << at;
  }
}

// A read brings in the pages around its own, which are then as fresh as the page read, no fresher:
// they go at the next lock like any other.
TEST_F(PageCacheTest, PagesReadAheadGoWhenAnotherSessionChangesTheFile) {
  CommitBytes(OpenIndexFile(), NoiseBytes(10 * kPageBodySize));
  StoreFile& reader = OpenIndexFile();
  const auto byte_of_page_4 = [&reader]() -> Result<uint8_t> {
    KO_ASSIGN_OR_RETURN(const PagePin page, GetPage(reader, 4));
    return page.body()[10];
  };
  ASSERT_OK(GetPage(reader, 3));
  faults_.Reset();
  ASSERT_OK_AND_ASSIGN(const uint8_t old_byte, byte_of_page_4());
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 0) << "page 4 was not read ahead";

  StoreFile& writer = OpenIndexFile();
  ASSERT_OK(AcquireFileLock(writer));
  // Flipping the bits makes sure that the new byte differs from the old, whatever the sample bytes
  // hold.
  const uint8_t new_byte = old_byte ^ 0xFF;
  ASSERT_OK(WriteFileBytes(writer, 4 * kPageBodySize + 10, Bytes{new_byte}));
  ASSERT_OK(ReleaseFileLock(writer));

  EXPECT_THAT(byte_of_page_4(), IsOkAndHolds(old_byte));  // until the reader locks or refreshes
  ASSERT_OK(AcquireFileLock(reader));
  EXPECT_THAT(byte_of_page_4(), IsOkAndHolds(new_byte));
  EXPECT_OK(ReleaseFileLock(reader));
}

TEST_F(PageCacheTest, DamagedPageInARunHarmsOnlyAReadOfThatPage) {
  CommitBytes(OpenIndexFile(), NoiseBytes(10 * kPageBodySize));
  StoreFile& file = OpenIndexFile();
  FlipByte(store_.PathOf(kIndexName), FileOffsetOfPage(5) + 100);

  faults_.Reset();
  // Page 5 arrives in the same run but is not asked for, so its damage must cost no retry and no
  // report. Only the request for page 5 itself reads it again, twenty times, and then fails.
  for (const uint32_t number : {2u, 1u, 3u, 4u, 6u}) EXPECT_OK(GetPage(file, number)) << number;
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 1) << "pages 1 to 8 were not one read";
  EXPECT_THAT(store_.TroubleLines(), testing::IsEmpty());
  EXPECT_FALSE(file.post_office().poisoned());

  EXPECT_THAT(GetPage(file, 5), FailsWith(Status::kDamaged));
  EXPECT_THAT(store_.TroubleLines(), ElementsAre(AllOf(HasSubstr("/S=Err /E=ReadCRC"),
                                                       HasSubstr("/O=e00 "), HasSubstr("/R=20 "))));
}

}  // namespace
}  // namespace ko::test

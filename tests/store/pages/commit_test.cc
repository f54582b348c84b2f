/*
 * Records the write calls of a commit and checks their order, their verification and the recovery
 * from faults. A test changes or appends bytes under the lock, and ReleaseFileLock commits: new
 * pages go out first, then the header that makes them visible, then changed old pages, and what
 * was written is read back. A fresh handle then shows what is on disk. Where calls are counted,
 * faults_.Reset() comes right before the commit, because the counts and page lists rest on the
 * calls recorded since.
 */
#include "store/pages/commit.h"

#include "page_fixture.h"
#include "store/pages/page_cache.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class CommitTest : public PageLayerTest {
 protected:
  // Each write as the pages that it covers.
  std::vector<std::vector<uint64_t>> PagesWritten() const {
    std::vector<std::vector<uint64_t>> writes;
    for (const FileCall& call : faults_.calls()) {
      if (call.operation != FileOperation::kWrite || call.name != kIndexName) continue;
      std::vector<uint64_t>& pages = writes.emplace_back();
      // Offsets are counted from the first page, so the header is page 0. A call that covers
      // several pages yields them as one list.
      const uint64_t first = (call.offset - kFirstPageOffset) / kPageSize;
      for (uint64_t page = first; page < first + call.size / kPageSize; ++page) {
        pages.push_back(page);
      }
    }
    return writes;
  }
};

TEST_F(CommitTest, WritesTheTailThenNewPagesThenTheHeaderThenOldPagesByClass) {
  StoreFile& file = OpenIndexFile();
  ASSERT_OK(AcquireFileLock(file));
  for (int i = 0; i < 3; ++i) ASSERT_OK(AllocatePage(file, PageKind::kLeafNode));  // pages 1 to 3
  const uint32_t start = AppendBytes(file, NoiseBytes(kPageBodySize + 100));       // 4 and 5
  ASSERT_OK(ReleaseFileLock(file));

  ASSERT_OK(AcquireFileLock(file));
  // The last byte of page 4 and four bytes of page 5, so both old pages change.
  ASSERT_OK(WriteFileBytes(file, start + kPageBodySize - 1, NoiseBytes(5, 2)));
  const std::pair<uint32_t, PageClass> nodes[] = {
      {3, PageClass::kRecordIdIndex}, {1, PageClass::kSystemIndex}, {2, PageClass::kOtherIndex}};
  for (const auto& [number, page_class] : nodes) {
    ASSERT_OK_AND_ASSIGN(PagePin node, GetTypedPage(file, number, page_class));
    ASSERT_OK(node.SetOwner(9));
  }
  // Page 5 has 100 bytes in use, so two more page bodies fill it, fill 6 and end in 7. Page 5 is
  // thus written twice: with the new bytes before the header, and with its changed old bytes after
  // it.
  AppendBytes(file, NoiseBytes(2 * kPageBodySize));
  faults_.Reset();
  ASSERT_OK(ReleaseFileLock(file));
  using Pages = std::vector<uint64_t>;
  // Pages 1 and 2 are of different classes but are neighbours in both orders, so they share a
  // write; 3 comes before them by class.
  EXPECT_THAT(PagesWritten(),
              ElementsAre(Pages{5, 6, 7}, Pages{0}, Pages{5}, Pages{4}, Pages{3}, Pages{1, 2}))
      << "pages that follow each other in the file and in the order go in one write";
  EXPECT_EQ(faults_.Count(FileOperation::kRead, kIndexName), 2)
      << "the new pages are read back before the header, and the others together after it";

  ASSERT_OK(AcquireFileLock(file));
  AppendBytes(file, NoiseBytes(10));
  faults_.Reset();
  ASSERT_OK(ReleaseFileLock(file));
  EXPECT_THAT(PagesWritten(), ElementsAre(Pages{7}, Pages{0}))
      << "a page that only grew is written once";
  EXPECT_EQ(faults_.Count(FileOperation::kRead, kIndexName), 2)
      << "its older bytes are as read under the lock, and only the writes are read back";
}

// The page of the old end is parked here, and has been through a commit that kept the lock.
TEST_F(CommitTest, UntilTheHeaderIsWrittenOthersSeeTheOldBytesAndThenAllTheNewOnes) {
  StoreFile& file = OpenWithSmallCache();
  const Bytes old_bytes = NoiseBytes(700);
  const Bytes appended = NoiseBytes(12 * kPageBodySize, 2);
  ASSERT_OK(AcquireFileLock(file));
  const uint32_t start = AppendBytes(file, old_bytes);
  // Puts the 700 bytes on disk and keeps the lock, so the write after it changes bytes that
  // readers can already see.
  ASSERT_OK(FlushLockedFile(file));
  ASSERT_OK(WriteFileBytes(file, start, NoiseBytes(700, 3)));
  // AppendBytes returns where its bytes begin, which is the end that readers know until the header
  // is written.
  const uint32_t old_end = AppendBytes(file, appended);

  int old_views = 0;
  faults_.BeforeEachCall([&](const FileCall& call) {
    if (call.operation != FileOperation::kWrite || call.name != kIndexName) return;
    // A new handle sees what the disk holds just before this write. Its end of record space tells
    // which header it read.
    StoreFile& reader = OpenIndexFile();
    if (reader.pages().ends.record_space == old_end) {
      ++old_views;
      EXPECT_THAT(BytesAt(reader, start, old_bytes.size()), IsOkAndHolds(old_bytes));
    } else {
      EXPECT_THAT(BytesAt(reader, old_end, appended.size()), IsOkAndHolds(appended));
    }
  });
  ASSERT_OK(ReleaseFileLock(file));
  // The hook refers to local variables of this test, so it has to go before they do.
  faults_.BeforeEachCall({});
  EXPECT_EQ(old_views, 2);  // the tail with the twelve new pages after it, and the header
  EXPECT_THAT(BytesAt(OpenIndexFile(), start, 700), IsOkAndHolds(NoiseBytes(700, 3)));
}

TEST_F(CommitTest, WriteThatDoesNotReadBackIsRepeated) {
  StoreFile& file = OpenIndexFile();
  const Bytes bytes = NoiseBytes(600);
  // A garbled write is found by its check value; a read that fails leaves the write unproved. Both
  // are logged as warnings, and the release still succeeds.
  const std::pair<Fault, std::string> cases[] = {
      {{FileOperation::kWrite, kIndexName, 1, 1, FaultEffect::kGarble}, "/S=Warn /E=VerifyCRC "},
      {{FileOperation::kRead, kIndexName, 2, 1, FaultEffect::kFail}, "/S=Warn /E=Verify "},
  };
  for (const auto& [fault, line] : cases) {
    ASSERT_OK(AcquireFileLock(file));
    const uint32_t offset = AppendBytes(file, bytes);
    faults_.Inject(fault);
    ASSERT_OK(ReleaseFileLock(file));
    EXPECT_THAT(store_.TroubleLines().back(), HasSubstr(line));
    EXPECT_THAT(BytesAt(OpenIndexFile(), offset, bytes.size()), IsOkAndHolds(bytes));
  }
}

// Pages read back in one read that the disk does not hold as written go again one by one, and the
// others are not written twice.
TEST_F(CommitTest, PageThatDiffersInAReadBackOfSeveralIsWrittenAgain) {
  StoreFile& file = OpenIndexFile();
  const uint32_t start = CommitBytes(file, NoiseBytes(4 * kPageBodySize));
  const uint32_t places[] = {start + 100, start + 2 * kPageBodySize + 100};  // pages 1 and 3
  for (const int garbled : {1, 2}) {
    // Empties the trouble log, so that the one line expected below is from this round.
    store_.Write("qvnft.lg", "");
    ASSERT_OK(AcquireFileLock(file));
    for (const uint32_t place : places) {
      // The seed depends on the round and the place, so both rounds change both pages.
      ASSERT_OK(WriteFileBytes(file, place, NoiseBytes(20, garbled + place)));
    }
    faults_.Reset();
    faults_.Inject({FileOperation::kWrite, kIndexName, garbled, 1, FaultEffect::kGarble});
    ASSERT_OK(ReleaseFileLock(file));
    const std::vector<std::vector<uint64_t>> writes = PagesWritten();
    // Two page writes and one repeat. Nothing was appended, so the header is not among them.
    ASSERT_EQ(writes.size(), 3U);
    EXPECT_EQ(writes[2], writes[garbled - 1]) << "only the page that differs goes again";
    EXPECT_EQ(faults_.Count(FileOperation::kRead, kIndexName), 2) << "both, and then that one";
    EXPECT_THAT(store_.TroubleLines(), ElementsAre(HasSubstr("/S=Warn /E=VerifyCRC ")));
    for (const uint32_t place : places) {
      EXPECT_THAT(BytesAt(OpenIndexFile(), place, 20),
                  IsOkAndHolds(NoiseBytes(20, garbled + place)));
    }
  }
}

// A run that fails goes page by page. Its first page tries again, and reports the one failure.
TEST_F(CommitTest, RunThatFailsIsWrittenPageByPage) {
  StoreFile& file = OpenIndexFile();
  const Bytes bytes = NoiseBytes(3 * kPageBodySize);
  for (const FaultEffect effect : {FaultEffect::kFail, FaultEffect::kGarble}) {
    store_.Write("qvnft.lg", "");
    ASSERT_OK(AcquireFileLock(file));
    const uint32_t offset = AppendBytes(file, bytes);
    faults_.Reset();
    faults_.Inject({FileOperation::kWrite, kIndexName, 1, 1, effect});
    ASSERT_OK(ReleaseFileLock(file));
    const std::vector<std::vector<uint64_t>> writes = PagesWritten();
    ASSERT_GE(writes.size(), 3U);
    // The second round starts where the first one ended, inside a page, and can so touch one page
    // more than the three bodies fill.
    EXPECT_GE(writes[0].size(), 3U);
    EXPECT_THAT(writes[1], ElementsAre(writes[0][0]));
    EXPECT_THAT(writes[2], ElementsAre(writes[0][1]));
    EXPECT_THAT(store_.TroubleLines(), ElementsAre(HasSubstr("/S=Warn ")));
    EXPECT_THAT(BytesAt(OpenIndexFile(), offset, bytes.size()), IsOkAndHolds(bytes));
  }
}

TEST_F(CommitTest, FlushThatFailsWithoutPoisoningKeepsItsPagesForTheNextCommit) {
  // Without the tolerance the checksum error would poison the handle, and the later release could
  // not succeed.
  StoreFile& file = OpenIndexFile({.flags = {.tolerate_checksum_errors = true}});
  const Bytes bytes = NoiseBytes(2000);
  ASSERT_OK(AcquireFileLock(file));
  const uint32_t offset = AppendBytes(file, bytes);
  // Spares the first write and garbles those that follow, repeats included, until the Reset().
  faults_.Inject({FileOperation::kWrite, kIndexName, 2, kLasting, FaultEffect::kGarble});
  EXPECT_EQ(CommitStoreFile(file), Status::kDamaged);

  faults_.Reset();
  ASSERT_OK(ReleaseFileLock(file));
  EXPECT_THAT(BytesAt(OpenIndexFile(), offset, bytes.size()), IsOkAndHolds(bytes));
}

// Discarding keeps the lock, so the bracket goes on without its changes, and must not commit.
TEST_F(CommitTest, DiscardedChangesOfALockedFileFailItsCommit) {
  StoreFile& file = OpenIndexFile();
  const uint32_t offset = CommitBytes(file, NoiseBytes(600));
  const std::string on_disk = store_.Read(kIndexName);

  ASSERT_OK(AcquireFileLock(file));
  ASSERT_OK(WriteFileBytes(file, offset, NoiseBytes(600, 2)));
  ASSERT_OK(DiscardStoreFileChanges(file));
  EXPECT_THAT(BytesAt(file, offset, 600), IsOkAndHolds(NoiseBytes(600)));
  // The bracket has lost changes, so it refuses more of them; committing the rest would put half a
  // change on disk.
  EXPECT_EQ(WriteFileBytes(file, offset, NoiseBytes(600, 3)), Status::kDamaged);
  EXPECT_EQ(ReleaseFileLock(file), Status::kDamaged);
  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_TRUE(store_.Read(kIndexName) == on_disk) << "the file changed";

  // With nothing to lose the bracket goes on.
  ASSERT_OK(AcquireFileLock(file));
  ASSERT_OK(DiscardStoreFileChanges(file));
  ASSERT_OK(WriteFileBytes(file, offset, NoiseBytes(600, 4)));
  ASSERT_OK(ReleaseFileLock(file));
  EXPECT_THAT(BytesAt(OpenIndexFile(), offset, 600), IsOkAndHolds(NoiseBytes(600, 4)));
}

}  // namespace
}  // namespace ko::test

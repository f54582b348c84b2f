#include "store/pages/page_cache.h"

#include "page_fixture.h"
#include "store/pages/commit.h"

namespace ko::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

using PageCacheTest = PageLayerTest;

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
  for (const uint32_t number : {1u, 2u, 3u, 4u, 5u, 6u, 1u, 7u}) ASSERT_OK(GetPage(file, number));

  faults_.Reset();
  for (const uint32_t number : {1u, 3u, 4u, 5u, 6u, 7u}) ASSERT_OK(GetPage(file, number));
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 0);
  ASSERT_OK(GetPage(file, 2));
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
  ASSERT_OK(DiscardStoreFileChanges(file));

  EXPECT_THAT(BytesAt(file, offset, old_bytes.size()), IsOkAndHolds(old_bytes));
  EXPECT_EQ(ToBytes(pin.body()), Bytes(kPageBodySize, 7));
  EXPECT_THAT(pin.MarkPageDirty(), FailsWith(Status::kNoCacheEntry));
  faults_.Reset();
  EXPECT_EQ(ReleaseFileLock(file), Status::kDamaged);  // the change is lost, so is the bracket
  EXPECT_EQ(faults_.Count(FileOperation::kWrite), 0);
}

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

  faults_.Inject({FileOperation::kRead, kIndexName, 1, 2, FaultEffect::kGarble});
  EXPECT_THAT(BytesAt(file, offset, bytes.size()), IsOkAndHolds(bytes));
  EXPECT_THAT(store_.TroubleLines(), ElementsAre(AllOf(HasSubstr("/S=Warn /E=ReadCRC"),
                                                       HasSubstr("/O=600 "), HasSubstr("/R=2 "))));
  EXPECT_FALSE(file.post_office().poisoned());
}

TEST_F(PageCacheTest, FlippedByteOrCutAnywhereGivesAStatusAndNoData) {
  const Bytes bytes = NoiseBytes(1000);
  const uint32_t offset = CommitBytes(OpenIndexFile(), bytes);
  const std::string intact = store_.Read(kIndexName);
  const auto read_back = [&]() -> Result<Bytes> {
    KO_ASSIGN_OR_RETURN(StoreFile* const file,
                        AttachStoreFile(store_.NewHandle(), {kMessageIndexFile}));
    return BytesAt(*file, offset, bytes.size());
  };

  for (size_t at = kKeyPageOffset; at < intact.size(); at += 73) {
    store_.Write(kIndexName, intact);
    FlipByte(store_.PathOf(kIndexName), at);
    const int64_t start = clock_.elapsed();
    EXPECT_THAT(read_back(), FailsWith(Status::kDamaged)) << "flipped at " << at;
    EXPECT_EQ(clock_.elapsed() - start, 19 * 200);
    EXPECT_THAT(store_.TroubleLines().back(),
                AllOf(HasSubstr("/S=Err /E=ReadCRC"), HasSubstr("/R=20 ")));

    store_.Write(kIndexName, intact.substr(0, at));
    EXPECT_THAT(read_back(), FailsWith(Status::kDamaged)) << "cut at " << at;
  }
}

}  // namespace
}  // namespace ko::test

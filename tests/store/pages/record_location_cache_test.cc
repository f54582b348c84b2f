/*
 * Checks the cache that maps a record, named by its file and id, to the offset where it was found.
 * Entries are given up in order of last use once the cache is full, except those that are held.
 * Forgetting removes entries at once, while releasing only makes them open to eviction. The last
 * test ties the cache to the file lock.
 */
#include "store/pages/record_location_cache.h"

#include "page_fixture.h"

namespace ko::test {
namespace {

// The tests use the same ids in both files, so an entry found by id alone would give a wrong
// offset.
RecordReference InDirectory(RecordId id) { return {kDirectoryFile, id}; }
RecordReference InMessageIndex(RecordId id) { return {kMessageIndexFile, id}; }

// With one bucket every entry shares a chain, which each must leave from wherever it stands.
TEST(RecordLocationCacheTest, KeepsTheRecordsUsedLastWithTheirFirstOffsets) {
  for (const size_t buckets : {1, 0}) {
    SCOPED_TRACE(buckets);
    RecordLocationCache cache(2, buckets);
    cache.RecordCacheStore(InDirectory(1), 10);
    cache.RecordCacheStore(InMessageIndex(1), 20);
    // Storing a known record again keeps its first offset, 10, but counts as a use. The next store
    // therefore evicts record 1 of the message index.
    cache.RecordCacheStore(InDirectory(1), 99);
    cache.RecordCacheStore(InMessageIndex(2), 30);
    EXPECT_THAT(cache.RecordCacheLookup(InMessageIndex(1)), FailsWith(Status::kLocationUnknown));
    EXPECT_THAT(cache.RecordCacheLookup(InDirectory(1)), IsOkAndHolds(10u));

    cache.RecordCacheForgetFile(kDirectoryFile);
    EXPECT_FALSE(cache.RecordCacheLookup(InDirectory(1)).ok());
    EXPECT_THAT(cache.RecordCacheLookup(InMessageIndex(2)), IsOkAndHolds(30u));
    // The forgotten entry's room goes first, and then the oldest entry's as before.
    cache.RecordCacheStore(InMessageIndex(3), 40);
    // This lookup is a use as well, so the store of record 4 evicts record 3 and not record 2.
    EXPECT_THAT(cache.RecordCacheLookup(InMessageIndex(2)), IsOkAndHolds(30u));
    cache.RecordCacheStore(InMessageIndex(4), 50);
    EXPECT_FALSE(cache.RecordCacheLookup(InMessageIndex(3)).ok());
    EXPECT_THAT(cache.RecordCacheLookup(InMessageIndex(4)), IsOkAndHolds(50u));
    cache.RecordCacheForget(InMessageIndex(2));
    EXPECT_FALSE(cache.RecordCacheLookup(InMessageIndex(2)).ok());
    EXPECT_THAT(cache.RecordCacheLookup(InMessageIndex(4)), IsOkAndHolds(50u));
  }
}

// Three held records exceed the capacity of one and still stay. A released record is found until
// the next store needs room. ReleaseFile does the same for the held records of one file and leaves
// those of the other.
TEST(RecordLocationCacheTest, HeldRecordOutlastsEvictionUntilItIsReleased) {
  RecordLocationCache cache(1);
  cache.Hold(InDirectory(1), 10);
  cache.Hold(InDirectory(2), 20);
  cache.Hold(InMessageIndex(1), 30);
  cache.Release(InDirectory(1));
  EXPECT_THAT(cache.RecordCacheLookup(InDirectory(1)), IsOkAndHolds(10u));
  cache.RecordCacheStore(InDirectory(3), 40);
  EXPECT_FALSE(cache.RecordCacheLookup(InDirectory(1)).ok());
  EXPECT_THAT(cache.RecordCacheLookup(InDirectory(2)), IsOkAndHolds(20u));

  cache.ReleaseFile(kDirectoryFile);
  cache.RecordCacheStore(InDirectory(3), 40);
  EXPECT_FALSE(cache.RecordCacheLookup(InDirectory(2)).ok());
  EXPECT_THAT(cache.RecordCacheLookup(InMessageIndex(1)), IsOkAndHolds(30u));
}

using RecordLocationTest = PageLayerTest;

TEST_F(RecordLocationTest, AbandonedChangeLeavesNoLocationBehind) {
  StoreFile& file = OpenIndexFile();
  RecordLocationCache& cache = file.post_office().record_locations();
  ASSERT_OK(AcquireFileLock(file));
  // The appended bytes go away with the abandoned lock, so their offsets must go too, and holding
  // a record does not save its entry.
  cache.Hold(InMessageIndex(1001), AppendBytes(file, NoiseBytes(28)));
  cache.RecordCacheStore(InMessageIndex(1002), AppendBytes(file, NoiseBytes(28)));
  ASSERT_OK(AbandonFileLock(file));
  EXPECT_FALSE(cache.RecordCacheLookup(InMessageIndex(1001)).ok());
  EXPECT_FALSE(cache.RecordCacheLookup(InMessageIndex(1002)).ok());
}

}  // namespace
}  // namespace ko::test

// A cursor without the lock, while somebody else changes the index: a writer that fills only new
// pages, and one that splits a node in its own page.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "store/indexes/index_fixture.h"
#include "support/child_process.h"
#include "support/faulty_file_system.h"

namespace ko::test {
namespace {

using testing::IsEmpty;

constexpr RecordReference kContestedIndex = {kDirectoryFile, 100};
constexpr FieldTag kPlaceTag = FieldTag::kSequenceNumber;
// Records that stay have multiples of this for keys; the others come and go between them.
constexpr uint32_t kSpacing = 1000;
constexpr uint32_t kStayingCount = 60;

RecordReference AddAtPlace(PostOfficeHandle& post_office, uint32_t place) {
  return AddRecord(post_office, kDirectoryFile, RecordType::kDirectoryEntry,
                   {{kPlaceTag, place}, {FieldTag::kName, "x"}});
}

// Inserts and deletes in bursts, which split nodes on every level and empty them again.
class Churner {
 public:
  explicit Churner(PostOfficeHandle& post_office) : post_office_(post_office) {}

  void CommitBurstNear(uint32_t place) {
    StoreChange change = RequireStep(StoreChange::Begin(post_office_, kDirectoryFile));
    const uint32_t gap = (place / kSpacing + Below(3) + kStayingCount - 1) % kStayingCount;
    if (Below(3) == 0) {
      const auto first = passing_.lower_bound({gap * kSpacing, 0});
      const auto last = passing_.lower_bound({(gap + 2) * kSpacing, 0});
      for (auto it = first; it != last; ++it) {
        RequireStep(DeleteRecord(post_office_, {kDirectoryFile, it->second}));
      }
      passing_.erase(first, last);
    }
    for (uint32_t count = Below(7); count > 0; --count) {
      const uint32_t key = gap * kSpacing + 1 + Below(kSpacing - 1);
      passing_.emplace(key, AddAtPlace(post_office_, key).id);
    }
    RequireStep(change.Commit());
  }

  uint32_t Below(uint32_t limit) { return static_cast<uint32_t>(random_() % limit); }

 private:
  PostOfficeHandle& post_office_;
  std::mt19937 random_{4};
  std::set<std::pair<uint32_t, RecordId>> passing_;
};

// The parameter is whether the writer defers its writes. A reader counts what it missed.
class UnlockedReaderTest : public testing::TestWithParam<bool> {
 protected:
  UnlockedReaderTest() {
    PostOfficeHandle& post_office = store_.OpenHandle();
    // The long text part leaves five slots to a node.
    RequireStep(
        CreateKeyDefinition(post_office, kContestedIndex,
                            IndexOn({Part::Number(kPlaceTag), Part::Text(FieldTag::kName, 80)})));
    StoreChange change = RequireStep(StoreChange::Begin(post_office, kDirectoryFile));
    for (uint32_t i = 0; i < kStayingCount; ++i) AddAtPlace(post_office, i * kSpacing);
    RequireStep(change.Commit());
    store_.CloseHandle(post_office);
  }

  PostOfficeHandle& OpenWriter() {
    return store_.OpenHandle({.flags = {.deferred_writes = GetParam()}});
  }

  // Calls `after_step` with the key of each record that the walk reaches. A walk is sound when it
  // never turns back and meets every record that stays.
  template <typename AfterStep>
  void Walk(PostOfficeHandle& reader, bool forward, AfterStep after_step) {
    ASSERT_OK(RefreshStoreFile(reader, kDirectoryFile));
    ASSERT_OK_AND_ASSIGN(IndexHandle cursor, OpenIndex(reader, kContestedIndex));
    std::vector<std::pair<uint32_t, RecordId>> seen;
    while (const RecordId id = Reached(forward ? cursor.NextKey() : cursor.PrevKey())) {
      seen.emplace_back(RequireStep(GetRecordValue(reader, {kDirectoryFile, id}, kPlaceTag)), id);
      after_step(seen.back().first);
    }
    if (!forward) std::reverse(seen.begin(), seen.end());
    const auto staying = std::count_if(
        seen.begin(), seen.end(), [](const auto& entry) { return entry.first % kSpacing == 0; });
    ++walks_;
    if (std::adjacent_find(seen.begin(), seen.end(), std::greater_equal()) != seen.end() ||
        staying != kStayingCount) {
      ++unsound_walks_;
    }
  }

  void LookUp(PostOfficeHandle& reader, uint32_t staying) {
    const uint32_t place = staying % kStayingCount * kSpacing;
    ASSERT_OK_AND_ASSIGN(const std::optional<RecordReference> found,
                         FindFirstRecord(reader, kContestedIndex, KeyStartsWith({place})));
    ++lookups_;
    if (!found || RequireStep(GetRecordValue(reader, *found, kPlaceTag)) != place) {
      ++missed_lookups_;
    }
  }

  void ExpectNothingMissed() const {
    EXPECT_EQ(unsound_walks_, 0) << "of " << walks_ << " walks";
    EXPECT_EQ(missed_lookups_, 0) << "of " << lookups_ << " look-ups";
  }

  RecordDirectory store_;
  int walks_ = 0;
  int unsound_walks_ = 0;
  int lookups_ = 0;
  int missed_lookups_ = 0;
};

// The smallest cache mixes pages of all ages, and the largest keeps old ones.
TEST_P(UnlockedReaderTest, MissesNothingWhenCommitsFallBetweenItsSteps) {
  Churner churner(OpenWriter());
  for (const uint16_t cache_pages : {uint16_t{7}, uint16_t{127}}) {
    PostOfficeHandle& reader = store_.OpenHandle({.cache_pages = cache_pages});
    for (const bool forward : {true, false}) {
      Walk(reader, forward, [&](uint32_t place) {
        if (churner.Below(3) == 0) churner.CommitBurstNear(place);
        if (churner.Below(30) == 0) RequireStep(RefreshStoreFile(reader, kDirectoryFile));
        LookUp(reader, place / kSpacing + churner.Below(3));
      });
    }
  }
  ExpectNothingMissed();
}

// A step back from one leaf to the one before it, whose upper half a split has just moved to a new
// page. The reader's copy of the root is newer than that of the leaf it leaves, but older than the
// split, and it has never read the leaf before.
TEST_P(UnlockedReaderTest, StepBackMeetsTheKeysThatASplitMovedOut) {
  constexpr uint32_t kFirst = 100'000;
  constexpr uint32_t kGap = 10;
  PostOfficeHandle& writer = OpenWriter();
  const RecordReference index = DefineIndex(writer, IndexOn({Part::Number(kPlaceTag)}));
  std::vector<RecordReference> records;
  {
    StoreChange change = RequireStep(StoreChange::Begin(writer, kDirectoryFile));
    for (uint32_t i = 0; i < 200; ++i) records.push_back(AddAtPlace(writer, kFirst + i * kGap));
    RequireStep(change.Commit());
  }

  PostOfficeHandle& reader = store_.OpenHandle({.cache_pages = 7});
  IndexTree& tree = TreeOf(reader, index);
  const IndexNode root = RequireStep(tree.ReadNode(RequireStep(tree.GetRootPage())));
  size_t right = 1;
  while (LoadU32(root.entry(right - 1).key) < kFirst) ++right;
  const uint32_t left_end = LoadU32(root.entry(right - 1).key);
  ASSERT_LT(right + 1, root.size());
  IndexHandle cursor = RequireStep(OpenIndex(reader, index));
  ASSERT_OK(cursor.FindKey({SearchKey::Number(0, left_end + kGap)}));
  // Other pages push the root out of the cache, and a look-up brings it back.
  for (size_t i = 0; i < records.size(); i += 10) ASSERT_OK(OpenRecord(reader, records[i]));
  ASSERT_OK(FindFirstRecord(reader, index, {SearchKey::Number(0, left_end + 2 * kGap)}));

  // They split the leaf before, in halves.
  StoreChange change = RequireStep(StoreChange::Begin(writer, kDirectoryFile));
  AddAtPlace(writer, left_end - 15 * kGap - 5);
  AddAtPlace(writer, left_end - 14 * kGap - 5);
  RequireStep(change.Commit());
  ASSERT_OK_AND_ASSIGN(const RecordReference before, cursor.PrevKey());
  EXPECT_EQ(RequireStep(GetRecordValue(reader, before, kPlaceTag)), left_end);
}

// Between two writes of a commit the file holds new copies of some nodes and old ones of others.
// The bursts split nodes on every level, in their own pages, and empty them again.
TEST_P(UnlockedReaderTest, MissesNothingBetweenTheWritesOfACommit) {
  FaultyFileSystem file_system;
  PostOfficeHandle& writer = OpenWriter();
  PostOfficeHandle& reader = store_.OpenHandle();
  int writes = 0;
  file_system.BeforeEachCall([&](const FileCall& call) {
    if (call.operation != FileOperation::kWrite || call.name.find("qvpods") != 0) return;
    ++writes;
    for (const bool forward : {true, false}) {
      Walk(reader, forward, [&](uint32_t place) { LookUp(reader, place / kSpacing); });
    }
  });

  Churner churner(writer);
  for (uint32_t place = 0; place < kStayingCount * kSpacing; place += 3 * kSpacing) {
    churner.CommitBurstNear(place);
  }
  file_system.BeforeEachCall(nullptr);

  EXPECT_GT(writes, 2);
  ExpectNothingMissed();
}

TEST_P(UnlockedReaderTest, MissesNothingWhileAnotherProcessCommits) {
  constexpr RecordReference kDoneMarker = {kDirectoryFile, 101};
  ProcessSignal reader_is_ready;
  ChildProcess writer([&] {
    PostOfficeHandle& post_office = OpenWriter();
    Churner churner(post_office);
    reader_is_ready.Await();
    for (int i = 0; i < 1000; ++i) churner.CommitBurstNear(churner.Below(kStayingCount * kSpacing));
    AddRecord(post_office, kDirectoryFile, RecordType::kLink, {}, {.fixed_id = kDoneMarker.id});
  });
  PostOfficeHandle* const readers[] = {&store_.OpenHandle({.cache_pages = 7}),
                                       &store_.OpenHandle({.cache_pages = 127})};
  reader_is_ready.Send();
  for (int walk = 0;
       walk < 2000 && !HasFatalFailure() && !OpenRecord(*readers[0], kDoneMarker).ok(); ++walk) {
    PostOfficeHandle& reader = *readers[walk % 2];
    Walk(reader, walk / 2 % 2 == 0,
         [&](uint32_t place) { LookUp(reader, place / kSpacing + static_cast<uint32_t>(walk)); });
  }
  EXPECT_EQ(writer.Wait(), ChildEnd::kPassed);
  ExpectNothingMissed();
  EXPECT_THAT(CheckStoreFile(*readers[0], kDirectoryFile), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Writers, UnlockedReaderTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& writer) {
                           return writer.param ? "Deferring" : "InPlace";
                         });

}  // namespace
}  // namespace ko::test

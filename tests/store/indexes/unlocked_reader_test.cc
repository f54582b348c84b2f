// A cursor without the lock, while somebody else changes the index.
#include <algorithm>
#include <random>
#include <set>

#include "store/indexes/index_fixture.h"
#include "support/child_process.h"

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

class UnlockedReaderTest : public testing::Test {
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

  // Calls `after_step` with the key of each record that the walk reaches.
  template <typename AfterStep>
  static void ExpectSoundWalk(PostOfficeHandle& reader, bool forward, AfterStep after_step) {
    ASSERT_OK(RefreshStoreFile(reader, kDirectoryFile));
    ASSERT_OK_AND_ASSIGN(IndexHandle cursor, OpenIndex(reader, kContestedIndex));
    std::vector<std::pair<uint32_t, RecordId>> seen;
    while (const RecordId id = Reached(forward ? cursor.NextKey() : cursor.PrevKey())) {
      seen.emplace_back(RequireStep(GetRecordValue(reader, {kDirectoryFile, id}, kPlaceTag)), id);
      after_step(seen.back().first);
    }
    if (!forward) std::reverse(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end(), std::greater_equal()), seen.end());
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const auto& entry) { return entry.first % kSpacing == 0; }),
              kStayingCount);
  }

  RecordDirectory store_;
};

// The smallest cache mixes pages of all ages, and the largest keeps old ones.
TEST_F(UnlockedReaderTest, MissesNothingWhenCommitsFallBetweenItsSteps) {
  Churner churner(store_.OpenHandle());
  for (const uint16_t cache_pages : {uint16_t{7}, uint16_t{127}}) {
    PostOfficeHandle& reader = store_.OpenHandle({.cache_pages = cache_pages});
    for (const bool forward : {true, false}) {
      ExpectSoundWalk(reader, forward, [&](uint32_t place) {
        if (churner.Below(3) == 0) churner.CommitBurstNear(place);
        if (churner.Below(30) == 0) RequireStep(RefreshStoreFile(reader, kDirectoryFile));
      });
    }
  }
}

TEST_F(UnlockedReaderTest, MissesNothingWhileAnotherProcessCommits) {
  constexpr RecordReference kDoneMarker = {kDirectoryFile, 101};
  ProcessSignal reader_is_ready;
  ChildProcess writer([&] {
    PostOfficeHandle& post_office = store_.OpenHandle();
    Churner churner(post_office);
    reader_is_ready.Await();
    for (int i = 0; i < 250; ++i) churner.CommitBurstNear(churner.Below(kStayingCount * kSpacing));
    AddRecord(post_office, kDirectoryFile, RecordType::kLink, {}, {.fixed_id = kDoneMarker.id});
  });
  PostOfficeHandle& reader = store_.OpenHandle({.cache_pages = 7});
  reader_is_ready.Send();
  for (int walk = 0; walk < 2000 && !HasFailure() && !OpenRecord(reader, kDoneMarker).ok();
       ++walk) {
    ExpectSoundWalk(reader, walk % 2 == 0, [](uint32_t) {});
  }
  EXPECT_EQ(writer.Wait(), ChildEnd::kPassed);
  EXPECT_THAT(CheckStoreFile(reader, kDirectoryFile), IsEmpty());
}

}  // namespace
}  // namespace ko::test

// How the cost of using an index grows from a thousand records to a hundred thousand.
#include <cstdint>
#include <random>
#include <string>

#include "bench/measure.h"
#include "store/indexes/index_maintenance.h"
#include "store/indexes/index_search.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "support/record_fixture.h"

namespace ko::bench {
namespace {

// Also the number of inserts in one change, so a directory's size should be a multiple of it:
// asked for 1,500, the constructor would stop at 2,000.
constexpr uint32_t kFewRecords = 1'000;
constexpr uint32_t kManyRecords = 100'000;
constexpr RecordReference kByNumber = {kDirectoryFile, kEntriesByMailbox};
constexpr RecordReference kByName = {kDirectoryFile, kEntriesByName};

// A directory whose entries have ascending numbers and random names, with an index on each.
class IndexedDirectory {
 public:
  explicit IndexedDirectory(uint32_t size) {
    // The numbers come from a counter and never repeat, but the names are random and may, so only
    // the index by name is given the flag for duplicate keys.
    Define(kByNumber, KeyPartDescription::Number(FieldTag::kMailbox), 0);
    Define(kByName, KeyPartDescription::Text(FieldTag::kName, 32), kDuplicateKeysFlag);
    while (size_ < size) {
      // A thousand inserts share one commit here, unlike the timed inserts, which have no change
      // around them.
      StoreChange change = Must(StoreChange::Begin(post_office_, kDirectoryFile));
      for (uint32_t i = 0; i < kFewRecords; ++i) Insert();
      Must(change.Commit());
    }
  }

  double SecondsForLookups() {
    return MedianSeconds([this] {
      for (int i = 0; i < 2000; ++i) {
        // Every lookup is preceded by a refresh, so the time includes whatever has to be fetched
        // anew after one.
        Must(RefreshStoreFile(post_office_, kDirectoryFile));
        const auto number = static_cast<uint32_t>(random_() % size_);
        // The numbers in use run from 0 to size_ - 1, so the drawn one has a record and the value
        // below is there to take.
        const auto found = Must(FindFirstRecord(post_office_, kByNumber, KeyStartsWith({number})));
        // Fetching the name adds the reading of the record itself to the search of the index.
        Must(GetRecordText(post_office_, found.value(), FieldTag::kName));
      }
    });
  }

  // Each in a bracket of its own.
  double SecondsForInserts() {
    return MedianSeconds([this] {
      // Each insert raises size_, so this method changes the directory that the other two measure.
      for (int i = 0; i < 40; ++i) Insert();
    });
  }

  // For as many steps as the larger directory has records, every walk from a cold cache.
  double SecondsForWalks() {
    return MedianSeconds([this] {
      // With 1,000 records this makes a hundred walks, with 100,000 a single one, so both sizes
      // pass over equally many records.
      for (uint32_t steps = 0; steps < kManyRecords; steps += size_) {
        Must(RefreshStoreFile(post_office_, kDirectoryFile));
        Must(CollectRecords(post_office_, kByName));
      }
    });
  }

 private:
  void Define(RecordReference index, const KeyPartDescription& part, uint32_t flags) {
    Must(CreateKeyDefinition(post_office_, index,
                             {.name = std::to_string(index.id),
                              .flags = kIndexDefinitionFlag | flags,
                              .record_types = {RecordType::kDirectoryEntry},
                              .parts = {part}}));
  }

  // size_ is both the count of records and the next free number, which is what lets
  // SecondsForLookups draw numbers that exist.
  void Insert() {
    test::AddRecord(post_office_, kDirectoryFile, RecordType::kDirectoryEntry,
                    {{FieldTag::kMailbox, size_++}, {FieldTag::kName, std::to_string(random_())}});
  }

  // The handle comes from store_, so store_ has to be declared before it.
  test::RecordDirectory store_;
  PostOfficeHandle& post_office_ = store_.OpenHandle();
  std::mt19937 random_{1};
  uint32_t size_ = 0;
};

// The inserts are measured last because they enlarge the directories. After one round of 40 the
// smaller would hold 1,040 records, and SecondsForWalks would take 97 walks instead of 100.
void CompareSizes() {
  IndexedDirectory few(kFewRecords);
  IndexedDirectory many(kManyRecords);
  ReportRatio("lookups after a refresh among 100,000", many.SecondsForLookups(), "among 1,000",
              few.SecondsForLookups());
  ReportRatio("one walk over 100,000", many.SecondsForWalks(), "a hundred over 1,000",
              few.SecondsForWalks());
  ReportRatio("committed inserts among 100,000", many.SecondsForInserts(), "among 1,000",
              few.SecondsForInserts());
}

}  // namespace
}  // namespace ko::bench

int main() { ko::bench::CompareSizes(); }

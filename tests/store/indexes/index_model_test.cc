// Seeded random changes and searches, held against a plain sorted model.
#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <random>

#include "store/indexes/index_fixture.h"

namespace ko::test {
namespace {

using testing::IsEmpty;

// Group and kind take four values and repeat a lot, rank has some 300, and raw gets short texts
// through a part of raw bytes.
constexpr FieldTag kGroupTag = FieldTag::kParent;
constexpr FieldTag kRankTag = FieldTag::kSequenceNumber;
constexpr FieldTag kKindTag = FieldTag::kEntryKind;
constexpr FieldTag kRawTag = FieldTag::kConversationId;

using ModelValue = std::variant<uint32_t, std::string>;
using ModelRecord = std::map<FieldTag, ModelValue>;

struct ModelTerm {
  uint16_t part;
  MatchMode mode;
  ModelValue value;
};

struct ModelIndex {
  std::vector<Part> parts;
  bool without_kind_one = false;
  RecordReference reference = {};
};

CriteriaProgram KindIsNotOne() {
  return CriteriaProgram().AddFieldTerm(kKindTag, CriteriaToken::kNotEqual, 1);
}

// A record without the field fails, because the store's comparison with an absent field is false.
bool PassesKindFilter(const ModelRecord& record) {
  return record.contains(kKindTag) && record.at(kKindTag) != ModelValue(1U);
}

ModelValue AsCompared(const Part& part, ModelValue value) {
  if ((part.flags & kPartLanguageAware) == 0) return value;
  // Clearing 0x20 turns a into A. That is enough to ignore case here, as the texts hold nothing
  // but a, b, A and B.
  for (char& letter : std::get<std::string>(value)) letter = static_cast<char>(letter & ~0x20);
  return value;
}

bool Meets(const ModelValue& value, MatchMode mode, const ModelValue& limit) {
  // Match modes run from 1, below, to 5, above. A value of 5 against a limit of 5 meets modes 2, 3
  // and 4.
  const bool outcomes[] = {
      value<limit, value <= limit, value == limit, value >= limit, value> limit};
  return outcomes[static_cast<int>(mode) - 1];
}

// With deferred writes, or without.
class IndexModelTest : public testing::TestWithParam<bool> {
 protected:
  // Runs before the model adds its first entry, so these indexes grow with the entries and are not
  // built from them.
  IndexModelTest() {
    for (ModelIndex& index : indexes_) index.reference = DefineModelIndex(index);
  }

  RecordReference DefineModelIndex(const ModelIndex& index) {
    return DefineIndex(post_office_,
                       IndexOn(index.parts, kWithDuplicates,
                               index.without_kind_one ? KindIsNotOne() : CriteriaProgram()));
  }

  // Gives a number from 0 up to but not including the limit, which must not be 0.
  uint32_t Below(size_t limit) { return static_cast<uint32_t>(random_() % limit); }

  // Few letters make many equal texts, and many that agree as far as a key holds them.
  ModelValue RandomValue(FieldTag tag) {
    // About one rank in twenty is the largest number, to try the upper end of the range. The
    // others stay below 300.
    if (tag == kRankTag) return Below(20) == 0 ? 0xFFFFFFFF : Below(300);
    if (tag == kGroupTag || tag == kKindTag) return Below(4);
    std::string text(1 + Below(7), ' ');
    for (char& letter : text) letter = "abAB"[Below(4)];
    // These agree as far as a key holds them, and beyond.
    if (long_texts_ && Below(3) != 0) text.insert(0, 120 + Below(16), 'a');
    return text;
  }

  static FieldData AsField(const ModelValue& value) {
    return std::visit([](const auto& held) { return FieldData(held); }, value);
  }

  void AddOne() {
    ModelRecord record;
    FieldList fields;
    for (const FieldTag tag : tags_) {
      if (Below(12) != 0) fields.push_back({tag, AsField(record[tag] = RandomValue(tag))});
    }
    model_[AddRecord(post_office_, kDirectoryFile, RecordType::kDirectoryEntry, fields).id] =
        record;
  }

  void ChangeOne() {
    auto& [id, fields] = *std::next(model_.begin(), Below(model_.size()));
    RecordCursor record = RequireStep(OpenRecord(post_office_, {kDirectoryFile, id}));
    const FieldTag tag = tags_[Below(tags_.size())];
    // The model gives up the field first. If it had none, nothing is removed and the field is set
    // instead.
    if (Below(6) == 0 && fields.erase(tag) != 0) {
      RequireStep(record.Remove(tag));
    } else {
      RequireStep(record.Set(tag, AsField(fields[tag] = RandomValue(tag))));
    }
  }

  // A run of neighbours in one index, so that whole nodes go.
  void DeleteRun(const ModelIndex& index, size_t length) {
    const RecordIds ids = Select(index, {}, false);
    // The run consists of neighbours in the order of the index, not of the ids. The index has to
    // hold more than length entries, or the limit would be 0 or wrap round.
    const size_t first = Below(ids.size() - length);
    for (size_t i = first; i < first + length; ++i) {
      RequireStep(DeleteRecord(post_office_, {kDirectoryFile, ids[i]}));
      model_.erase(ids[i]);
    }
  }

  // The whole batch is one change. The run to delete is picked last, so it can include entries
  // added or changed just before, and it comes from the last index, the one with the longest keys.
  void MakeChanges(int adds, int changes, size_t deletes) {
    StoreChange change = RequireStep(StoreChange::Begin(post_office_, kDirectoryFile));
    for (int i = 0; i < adds; ++i) AddOne();
    for (int i = 0; i < changes; ++i) ChangeOne();
    if (deletes != 0) DeleteRun(indexes_.back(), deletes);
    RequireStep(change.Commit());
  }

  // Works out from the model alone what the index should give: records that have all its parts,
  // meet the terms and pass the filter, sorted part by part.
  RecordIds Select(const ModelIndex& index, const std::vector<ModelTerm>& terms,
                   bool filtered) const {
    std::vector<std::pair<std::vector<ModelValue>, RecordId>> rows;
    for (const auto& [id, record] : model_) {
      std::vector<ModelValue> key;
      for (const Part& part : index.parts) {
        // A missing part shortens the key. The size check below keeps such records out before a
        // term looks into the key.
        if (record.contains(part.tag)) key.push_back(AsCompared(part, record.at(part.tag)));
      }
      const auto is_met = [&](const ModelTerm& term) {
        return Meets(key[term.part], term.mode, AsCompared(index.parts[term.part], term.value));
      };
      if (key.size() == index.parts.size() && std::all_of(terms.begin(), terms.end(), is_met) &&
          (PassesKindFilter(record) || !(filtered || index.without_kind_one))) {
        rows.emplace_back(std::move(key), id);
      }
    }
    // The rows come in the order of their ids and the sort is stable, so equal keys stay in id
    // order, as the store has to give them.
    std::stable_sort(rows.begin(), rows.end(), [&index](const auto& a, const auto& b) {
      for (size_t i = 0; i < index.parts.size(); ++i) {
        if (a.first[i] == b.first[i]) continue;
        // A descending part turns the outcome round: 5 goes before 3 because 5 < 3 is false and so
        // is the ascending flag.
        return (a.first[i] < b.first[i]) == ((index.parts[i].flags & kPartAscending) != 0);
      }
      return false;
    });
    RecordIds ids;
    for (const auto& row : rows) ids.push_back(row.second);
    return ids;
  }

  ModelTerm RandomTerm(const ModelIndex& index, size_t part) {
    // Equal comes up in 7 of 15 draws, a third outright and the rest as one of five modes; the
    // other modes get 2 of 15 each.
    const MatchMode mode = Below(3) == 0 ? MatchMode::kEqual : static_cast<MatchMode>(1 + Below(5));
    return {static_cast<uint16_t>(part), mode, RandomValue(index.parts[part].tag)};
  }

  static SearchKeys AsSearchKeys(const std::vector<ModelTerm>& terms) {
    SearchKeys keys;
    for (const ModelTerm& term : terms) {
      const auto* text = std::get_if<std::string>(&term.value);
      keys.push_back(text != nullptr
                         ? SearchKey::Text(term.part, AsBytes(*text), term.mode)
                         : SearchKey::Number(term.part, std::get<uint32_t>(term.value), term.mode));
    }
    return keys;
  }

  // Both directions must give the same records, with equal keys in exactly reversed order, so the
  // backward list is compared from its end. The count has to agree with the walks.
  static void ExpectWalks(IndexHandle& handle, const RecordIds& expected) {
    RecordIds forward;
    for (RecordId id = Reached(handle.FirstKey()); id != 0; id = Reached(handle.NextKey())) {
      forward.push_back(id);
    }
    EXPECT_EQ(forward, expected);
    RecordIds backward;
    for (RecordId id = Reached(handle.LastKey()); id != 0; id = Reached(handle.PrevKey())) {
      backward.push_back(id);
    }
    EXPECT_EQ(RecordIds(backward.rbegin(), backward.rend()), expected);
    EXPECT_THAT(handle.CountKeys(), IsOkAndHolds(expected.size()));
  }

  void ExpectWholeIndexes() {
    for (const ModelIndex& index : indexes_) {
      IndexHandle handle = RequireStep(OpenIndex(post_office_, index.reference));
      ExpectWalks(handle, Select(index, {}, false));
    }
    EXPECT_THAT(CheckStoreFile(post_office_, kDirectoryFile), IsEmpty());
  }

  void ExpectRandomSearch(const ModelIndex& index) {
    std::vector<ModelTerm> terms;
    for (size_t count = Below(index.parts.size() + 1); terms.size() < count;) {
      terms.push_back(RandomTerm(index, terms.size()));
    }
    const bool filtered = Below(3) == 0;
    IndexHandle handle =
        RequireStep(OpenFilteredIndex(post_office_, index.reference, AsSearchKeys(terms),
                                      filtered ? KindIsNotOne() : CriteriaProgram()));
    ExpectWalks(handle, Select(index, terms, filtered));

    // Two further terms on parts drawn at random. They may contradict each other or the terms of
    // the handle, and then the search has to find nothing.
    const std::vector<ModelTerm> sought = {RandomTerm(index, Below(index.parts.size())),
                                           RandomTerm(index, Below(index.parts.size()))};
    terms.insert(terms.end(), sought.begin(), sought.end());
    const RecordIds found = Select(index, terms, filtered);
    EXPECT_EQ(Reached(handle.FindKey(AsSearchKeys(sought))), found.empty() ? 0 : found.front());
    EXPECT_EQ(Reached(handle.FindLastKey(AsSearchKeys(sought))), found.empty() ? 0 : found.back());
  }

  bool long_texts_ = false;
  std::mt19937 random_{GetParam() ? 7U : 8U};
  RecordDirectory store_;
  PostOfficeHandle& post_office_ = store_.OpenHandle({.flags = {.deferred_writes = GetParam()}});
  std::map<RecordId, ModelRecord> model_;
  std::vector<FieldTag> tags_ = {kGroupTag, kRankTag, kKindTag, FieldTag::kName, kRawTag};
  std::vector<ModelIndex> indexes_ = {
      {{Part::Number(kGroupTag), Part::Number(kRankTag).Descending(), Part::Number(kKindTag)}},
      {{Part::Text(FieldTag::kName, 4), Part::Number(kGroupTag)}},
      {{Part::Number(kGroupTag).Descending(), Part::RawBytes(kRawTag, 3).Descending()}, true},
      {{Part::Number(kRankTag), Part::Text(FieldTag::kName, 80)}},  // five slots to a node
  };
};

TEST_P(IndexModelTest, DeepTreesStayTrueAsTheyGrowShrinkAndGrowAgain) {
  MakeChanges(400, 100, 0);
  EXPECT_GE(LeftEdgeOf(TreeOf(post_office_, indexes_.back().reference)).size(), 4U);
  for (int round = 0; round < 3; ++round) {
    // Deleting a run before adding lets whole nodes go first. Each round takes 130 and gives back
    // 100, so the file goes from 400 entries to 310.
    MakeChanges(0, 0, 130);
    MakeChanges(100, 60, 0);
    ExpectWholeIndexes();
  }

  StoreChange change = RequireStep(StoreChange::Begin(post_office_, kDirectoryFile));
  // Empties the trees in one change. The model is cleared afterwards, as the loop walks over it.
  for (const auto& record : model_)
    ASSERT_OK(DeleteRecord(post_office_, {kDirectoryFile, record.first}));
  ASSERT_OK(change.Commit());
  model_.clear();
  ExpectWholeIndexes();
  MakeChanges(40, 10, 0);
  ExpectWholeIndexes();
}

TEST_P(IndexModelTest, SearchesSelectWhatTheModelSelects) {
  MakeChanges(150, 30, 40);
  for (int round = 0; round < 40 && !HasFailure(); ++round) {
    for (const ModelIndex& index : indexes_) ExpectRandomSearch(index);
  }
}

// A search that follows another on the same handle may stay in the leaf where that one ended.
TEST_P(IndexModelTest, SearchesInARowFindWhatTheModelFinds) {
  MakeChanges(300, 0, 0);
  const ModelIndex& index = indexes_.back();  // five slots to a node
  IndexHandle handle = RequireStep(OpenIndex(post_office_, index.reference));
  std::vector<uint32_t> ranks(302);
  std::iota(ranks.begin(), ranks.end(), 0);
  // The list is now 0 to 300 and the largest number. Drawn ranks stay below 300, so 300 falls into
  // the gap before the largest and is sure to be absent.
  ranks.back() = 0xFFFFFFFF;
  const auto expect_finds = [&](const std::vector<uint32_t>& order) {
    for (const uint32_t rank : order) {
      const std::vector<ModelTerm> sought = {{0, MatchMode::kEqual, rank}};
      const RecordIds found = Select(index, sought, false);
      ASSERT_EQ(Reached(handle.FindKey(AsSearchKeys(sought))), found.empty() ? 0 : found.front())
          << rank;
      ASSERT_EQ(Reached(handle.FindLastKey(AsSearchKeys(sought))), found.empty() ? 0 : found.back())
          << rank;
    }
  };
  // Rising, falling and shuffled orders take the handle to the leaf after the last one, to the one
  // before it, or far away.
  expect_finds(ranks);
  expect_finds({ranks.rbegin(), ranks.rend()});
  std::shuffle(ranks.begin(), ranks.end(), random_);
  expect_finds(ranks);
  // Changes to the tree between two searches.
  for (int round = 0; round < 10 && !HasFailure(); ++round) {
    // Each round seeks thirty other ranks through the same handle, whose last leaf may have
    // changed since the round before.
    expect_finds({ranks.begin() + round * 30, ranks.begin() + round * 30 + 30});
    MakeChanges(10, 10, 0);
  }
}

TEST_P(IndexModelTest, IndexBuiltLaterEqualsOneKeptUpFromTheStart) {
  MakeChanges(250, 100, 60);
  for (const ModelIndex& index : indexes_) {
    EXPECT_EQ(WalkIndex(post_office_, DefineModelIndex(index)), Select(index, {}, false));
  }
  // The model does not keep the references of the new indexes, but the check of the whole file
  // covers them too.
  MakeChanges(20, 20, 20);
  ExpectWholeIndexes();
}

INSTANTIATE_TEST_SUITE_P(DeferredWrites, IndexModelTest, testing::Bool());

// Keys of the longest length that a tree can hold, two to a node, as another client may define
// them. Only some hundred fit in ten levels.
class LongestKeyModelTest : public IndexModelTest {
 protected:
  LongestKeyModelTest() {
    // Set before the first record is drawn. About two texts in three then begin with 120 to 135
    // times the letter a, which ends on either side of the 128 bytes that the key holds.
    long_texts_ = true;
    ModelIndex longest = {{Part::Text(FieldTag::kName, 128),
                           Part::RawBytes(kRawTag, 111).Descending(), Part::Number(kRankTag)}};
    longest.reference = DefineAsAnotherClient(post_office_, IndexOn(longest.parts));
    // Goes last, so that MakeChanges takes its runs from this index.
    indexes_.push_back(longest);
  }
};

TEST_P(LongestKeyModelTest, TreesOfTwoSlotNodesGrowShrinkAndAreSearched) {
  MakeChanges(60, 20, 0);
  EXPECT_GE(LeftEdgeOf(TreeOf(post_office_, indexes_.back().reference)).size(), 5U);
  ExpectWholeIndexes();
  for (int round = 0; round < 4 && !HasFailure(); ++round) {
    // Deletes before it adds, so the number of records goes from 60 to 35 and back, and the tree
    // stays within its levels.
    MakeChanges(0, 0, 25);
    MakeChanges(25, 20, 0);
    ExpectWholeIndexes();
    for (int search = 0; search < 10 && !HasFailure(); ++search) {
      for (const ModelIndex& index : indexes_) ExpectRandomSearch(index);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DeferredWrites, LongestKeyModelTest, testing::Bool());

}  // namespace
}  // namespace ko::test

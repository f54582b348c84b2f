// A seeded run of random changes, made to a store file and to a plain model side by side.
#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "store/indexes/file_indexes.h"
#include "store/indexes/index_maintenance.h"
#include "store/indexes/index_search.h"
#include "store/indexes/tree_path.h"
#include "store/records/containers.h"
#include "support/record_fixture.h"
#include "support/store_checker.h"

namespace ko::test {
namespace {

constexpr FieldTag kModelShortNumberTag{600};
constexpr FieldTag kModelTextTag{601};
constexpr FieldTag kModelLargeBlobTag{602};
constexpr uint32_t kListedFlag = 0x400;

// One tag of each kind that can be written, and those that the indexes read.
constexpr FieldTag kModelNumberTags[] = {
    FieldTag{146},          kModelShortNumberTag, FieldTag::kFlagValue, FieldTag::kMessageDate,
    FieldTag::kMessageTime, FieldTag::kHolder,    FieldTag{8},          FieldTag::kLanguage,
    FieldTag::kMailbox,     FieldTag::kEntryKind};
constexpr FieldTag kModelBlockTags[] = {
    FieldTag::kIndexCriteria, FieldTag::kComments, kModelTextTag,
    FieldTag::kPassword,      FieldTag::kWideName, kModelLargeBlobTag};

Bytes BytesOf(const FieldData& data) {
  Bytes bytes = ToBytes(data.bytes());
  if (data.is_number()) ByteWriter(bytes).U32(data.number());
  return bytes;
}

struct ModelRecord {
  std::optional<EntryIndex> IndexOf(FieldTag tag) const {
    for (const auto& [index, field] : slots) {
      if (field.tag == tag) return index;
    }
    return std::nullopt;
  }

  const FieldData* Find(FieldTag tag) const {
    const std::optional<EntryIndex> index = IndexOf(tag);
    return index ? &slots.at(*index).data : nullptr;
  }

  void Append(const Field& field) {
    EntryIndex index = 0;
    while (slots.contains(index)) ++index;
    slots.emplace(index, field);
  }

  std::map<EntryIndex, Field> slots;
  uint32_t user_flags = 0;
  bool deleted = false;
};

// Keys are texts that sort as the index does. A record without one is not in the index.
using ModelKey = std::optional<std::string>;

ModelKey NumberKey(const FieldData* data, uint32_t flip = 0) {
  if (data == nullptr) return std::nullopt;
  const std::string digits = std::to_string(data->number() ^ flip);
  return std::string(10 - digits.size(), '0') + digits;
}

ModelKey MailboxKey(const ModelRecord& record) {
  return NumberKey(record.Find(FieldTag::kMailbox));
}

ModelKey NameKey(const ModelRecord& record) {
  const FieldData* name = record.Find(FieldTag::kName);
  if (name == nullptr) return std::nullopt;
  std::string key(AsText(name->bytes()));
  std::ranges::replace(key, 'a', 'A');
  return key;
}

ModelKey ListedKey(const ModelRecord& record) {
  const ModelKey kind = NumberKey(record.Find(FieldTag::kEntryKind), UINT32_MAX);
  const ModelKey name = NameKey(record);
  if (!kind || !name || (record.user_flags & kListedFlag) == 0) return std::nullopt;
  return *kind + *name;
}

struct ModelIndex {
  RecordId id;
  IndexDescription description;
  ModelKey (*key_of)(const ModelRecord&);
};

std::vector<ModelIndex> ModelIndexes() {
  using Part = KeyPartDescription;
  const uint32_t duplicates = kIndexDefinitionFlag | kDuplicateKeysFlag;
  const std::vector types = {RecordType::kDirectoryEntry};
  return {
      // Six keys fill a node, so that this tree grows several levels.
      {10, {"Name", duplicates, types, {Part::Text(FieldTag::kName, 64)}}, NameKey},
      {11,
       {"Listed",
        duplicates,
        types,
        {Part::Number(FieldTag::kEntryKind).Descending(), Part::Text(FieldTag::kName, 5)},
        CriteriaProgram().AddRecordFlagsTerm(CriteriaToken::kBitAnd, kListedFlag)},
       ListedKey},
      {12,
       {"Mailbox", kIndexDefinitionFlag, types, {Part::Number(FieldTag::kMailbox)}},
       MailboxKey},
  };
}

struct ModelRun {
  uint32_t seed;
  // Without deferred writes an evicted page cannot be abandoned, so a bracket must fit the cache.
  bool deferred_writes;
};

class RecordModelTest : public testing::TestWithParam<ModelRun> {
 protected:
  using Model = std::map<RecordId, ModelRecord>;

  RecordModelTest() {
    constexpr uint32_t kBlock = AttributeDefinition::kBlockFlag;
    DefineField(*post_office_, kModelShortNumberTag, {AttributeKind::kShortNumber});
    DefineField(*post_office_, kModelTextTag, {AttributeKind::kCustomText, kBlock});
    DefineField(*post_office_, kModelLargeBlobTag,
                {AttributeKind::kPasswordBlock, kBlock | AttributeDefinition::kLongBlockFlag});
    for (const ModelIndex& index : indexes_) {
      RequireStep(
          CreateKeyDefinition(*post_office_, {kDirectoryFile, index.id}, index.description));
    }
  }

  uint32_t Below(size_t limit) { return static_cast<uint32_t>(random_() % limit); }
  template <typename Range>
  auto AnyOf(Range& range) {
    return std::next(std::begin(range), Below(std::size(range)));
  }

  PostOfficeHandle* NewSession() {
    // A small cache sends the larger brackets through the swap file.
    const uint16_t cache_pages = deferred_writes_ ? 32 : 127;
    PostOfficeHandle& post_office =
        store_.OpenHandle({.cache_pages = cache_pages,
                           .location_entries = 8,
                           .flags = {.deferred_writes = deferred_writes_}});
    RequireStep(OpenStoreFile(post_office, kDictionaryFile));
    return &post_office;
  }

  // Few letters make equal names, and the long start makes keys that are cut.
  Field RandomName() {
    std::string name(Below(8) == 0 ? 70 : 0, 'B');
    for (uint32_t length = 1 + Below(7); length > 0; --length) name += "aABC"[Below(4)];
    return {FieldTag::kName, name};
  }

  Field RandomField() {
    if (Below(4) == 0) return RandomName();
    if (Below(2) == 0) return {*AnyOf(kModelNumberTags), Below(1500)};
    const FieldTag tag = *AnyOf(kModelBlockTags);
    const bool large = tag == kModelLargeBlobTag && deferred_writes_ && Below(8) == 0;
    Bytes bytes(large ? 66000 : Below(Below(8) == 0 ? 1200 : 20));
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random_());
    return {tag, bytes};
  }

  // What the unique index should say to the record as the model now has it.
  Status Verdict(RecordId id) const {
    const ModelKey key = MailboxKey(model_.at(id));
    const bool taken =
        key && std::ranges::any_of(model_, [&](const auto& other) {
          return other.first != id && !other.second.deleted && MailboxKey(other.second) == key;
        });
    return taken ? Status::kDuplicateKey : Status::kOk;
  }

  void Create() {
    const FieldList fields = {RandomName(),
                              {FieldTag::kMailbox, Below(1500)},
                              {FieldTag::kEntryKind, Below(4)},
                              RandomField()};
    const uint32_t flags = Below(2) * kListedFlag;
    ASSERT_OK_AND_ASSIGN(auto record,
                         CreateRecord(*post_office_, kDirectoryFile, RecordType::kDirectoryEntry,
                                      fields, {.slots = Below(9), .user_flags = flags}));
    ASSERT_FALSE(model_.contains(record.id()));
    ModelRecord& modelled = model_[record.id()];
    modelled.user_flags = flags;
    for (const Field& field : fields) modelled.Append(field);
    ASSERT_EQ(record.Commit(), Verdict(record.id()));
    modelled.deleted = Verdict(record.id()) != Status::kOk;
  }

  Status ChangeBoth(RecordCursor& record, ModelRecord& modelled) {
    const uint32_t choice = Below(20);
    if (choice < 3) {
      modelled.user_flags ^= kListedFlag;
      return record.SetUserFlags(modelled.user_flags);
    }
    if (choice < 8 && !modelled.slots.empty()) {
      const auto removed = modelled.slots.extract(AnyOf(modelled.slots));
      return record.Remove({removed.mapped().tag, removed.key()});
    }
    if (choice < 13) {
      FieldList fields = {RandomField(), RandomField()};
      if (Below(8) == 0) fields.resize(100, {FieldTag::kHolder, Below(9)});  // a long chain
      for (const Field& field : fields) modelled.Append(field);
      return record.AppendAll(fields);
    }
    const Field field = choice < 15 ? Field{FieldTag::kMailbox, Below(1500)} : RandomField();
    if (const std::optional<EntryIndex> index = modelled.IndexOf(field.tag)) {
      modelled.slots.at(*index) = field;
    } else {
      modelled.Append(field);
    }
    return record.Set(field.tag, field.data);
  }

  // One random step; false when it voided the bracket.
  bool Step(uint32_t creations_in_ten, uint32_t deletions_in_ten) {
    const uint32_t choice = Below(10);
    std::vector<RecordId> live;
    for (const auto& [id, modelled] : model_) {
      if (!modelled.deleted) live.push_back(id);
    }
    if (choice < creations_in_ten || live.empty()) {
      Create();
      return true;
    }
    RecordCursor record = RequireStep(OpenRecord(*post_office_, {kDirectoryFile, *AnyOf(live)}));
    ModelRecord& modelled = model_.at(record.id());
    if (choice < creations_in_ten + deletions_in_ten) {
      modelled.deleted = true;
      EXPECT_OK(record.Delete());
      return true;
    }
    const Status status = ChangeBoth(record, modelled);
    EXPECT_EQ(status, Verdict(record.id()));
    // Going without the record's commit must be as sound.
    if (status == Status::kOk && Below(2) == 0) {
      EXPECT_OK(record.Commit());
    }
    return status == Status::kOk;
  }

  void RunSteps(int count, uint32_t creations_in_ten, uint32_t deletions_in_ten) {
    while (count > 0 && !HasFailure()) {
      const Model before = model_;
      ASSERT_OK_AND_ASSIGN(auto change, StoreChange::Begin(*post_office_, kDirectoryFile));
      bool sound = true;
      for (uint32_t steps = 1 + Below(deferred_writes_ ? 30 : 6); steps > 0 && sound;
           --steps, --count) {
        sound = Step(creations_in_ten, deletions_in_ten);
      }
      const bool abandon = Below(6) == 0;
      const Status expected = abandon || sound ? Status::kOk : Status::kDamaged;
      EXPECT_EQ(abandon ? change.Abandon() : change.Commit(), expected);
      if (abandon || !sound) model_ = before;
      if (Below(8) == 0) store_.CloseHandle(*std::exchange(post_office_, NewSession()));
    }
    for (const auto& [id, modelled] : model_) ExpectRecordAgrees(id, modelled);
    for (const ModelIndex& index : indexes_) ExpectIndexAgrees(index);
  }

  void ExpectRecordAgrees(RecordId id, const ModelRecord& modelled) {
    ASSERT_OK_AND_ASSIGN(const auto record, OpenRecord(*post_office_, {kDirectoryFile, id}));
    ASSERT_EQ(record.is_deleted(), modelled.deleted) << id;
    ASSERT_EQ(record.flags() & kRecordUserFlags, modelled.user_flags) << id;
    ASSERT_OK_AND_ASSIGN(const auto entries, record.Entries());
    ASSERT_EQ(entries.size(), modelled.slots.size()) << id;
    for (const FieldEntry& entry : entries) {
      const Field& field = modelled.slots.at(entry.index);
      ASSERT_EQ(entry.tag, field.tag) << id;
      ASSERT_EQ(RequireStep(record.Data(entry)), BytesOf(field.data)) << id;
    }
  }

  void ExpectIndexAgrees(const ModelIndex& index) {
    std::multimap<std::string, RecordId> sorted;
    for (const auto& [id, modelled] : model_) {
      const ModelKey key = index.key_of(modelled);
      if (key && !modelled.deleted) sorted.emplace(*key, id);
    }
    std::vector<RecordReference> expected;
    for (const auto& [key, id] : sorted) expected.push_back({kDirectoryFile, id});

    const RecordReference name = {kDirectoryFile, index.id};
    EXPECT_THAT(CollectRecords(*post_office_, name), IsOkAndHolds(expected)) << index.id;
    ASSERT_OK_AND_ASSIGN(IndexHandle cursor, OpenIndex(*post_office_, name));
    std::vector<RecordReference> backwards;
    for (auto at = cursor.LastKey(); at.ok(); at = cursor.PrevKey()) backwards.push_back(*at);
    std::ranges::reverse(backwards);
    EXPECT_EQ(backwards, expected) << index.id;
  }

  size_t DepthOfNameIndex() {
    StoreFile& file = *post_office_->open_files().Find(kDirectoryFile);
    const auto tree = RequireStep(file.indexes().Find(indexes_.front().id));
    TreePath path(*tree);
    RequireStep(path.Seek({}));
    return path.levels().size();
  }

  size_t LiveRecords() const {
    return static_cast<size_t>(
        std::ranges::count_if(model_, [](const auto& record) { return !record.second.deleted; }));
  }

  const bool deferred_writes_ = GetParam().deferred_writes;
  FakeClock clock_;
  RecordDirectory store_;
  PostOfficeHandle* post_office_ = NewSession();
  std::mt19937 random_{GetParam().seed};
  const std::vector<ModelIndex> indexes_ = ModelIndexes();
  Model model_;
};

TEST_P(RecordModelTest, StoreAgreesWithTheModelWhileItGrowsShrinksAndGrowsAgain) {
  RunSteps(700, 6, 0);
  EXPECT_GE(DepthOfNameIndex(), 4U);
  RunSteps(700, 0, 8);
  EXPECT_LT(LiveRecords(), 10U) << "whole subtrees must have emptied";
  RunSteps(400, 3, 1);
  EXPECT_THAT(CheckStoreFile(*post_office_, kDirectoryFile), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecordModelTest,
                         testing::Values(ModelRun{1, true}, ModelRun{2, true}, ModelRun{3, false}),
                         [](const auto& run) { return std::to_string(run.param.seed); });

}  // namespace
}  // namespace ko::test

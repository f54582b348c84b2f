// The stored form of trees: their keys, how they grow and shrink, and what damage does.
#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <tuple>

#include "store/indexes/index_fixture.h"
#include "store/indexes/index_list.h"
#include "store/indexes/tree_editing.h"
#include "store/indexes/tree_path.h"
#include "store/pages/header_page.h"
#include "store/pages/page_cache.h"

namespace ko::test {
namespace {

using namespace std::string_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Looks at nodes and page bodies directly, beside the cursors, so that tests can compare stored
// bytes and slot counts, and can write damage that the index calls would not make.
class IndexTreeTest : public IndexTest {
 protected:
  IndexNode Root(RecordReference index) {
    IndexTree& tree = TreeOf(post_office_, index);
    return RequireStep(tree.ReadNode(RequireStep(tree.GetRootPage())));
  }
  // Of a tree with two levels.
  std::vector<size_t> LeafSizes(RecordReference index) {
    // The sentinel takes a slot of the last leaf and is counted too: 40 keys in a single leaf give
    // a size of 41.
    const IndexNode root = Root(index);
    std::vector<size_t> sizes;
    for (size_t slot = 0; slot < root.size(); ++slot) {
      sizes.push_back(RequireStep(TreeOf(post_office_, index).ReadNode(root.child(slot))).size());
    }
    return sizes;
  }
  // Copies the bytes, so the result keeps the old state of a page that is edited afterwards.
  std::string BodyOf(uint32_t page, size_t size) {
    return std::string(AsText(RequireStep(GetPage(file(), page)).body().first(size)));
  }
  // Two slots to a node, which only another client may define.
  static IndexDescription LongestKeyIndex() {
    // The key takes 4 + 128 + 111 = 243 bytes, and a leaf slot adds 4 for the record and 4 for the
    // location. Two such slots and the 2-byte count fill 504 bytes, so a third cannot fit in a
    // page of 512.
    return IndexOn({Part::Number(kNumberTag), Part::Text(FieldTag::kName, 128),
                    Part::Text(FieldTag::kComments, 111)});
  }
  // With every field of that key.
  static FieldList NumberedEntry(uint32_t number) {
    // A record that lacks a field of the key gets no key at all, so all three are given.
    return {{kNumberTag, number}, {FieldTag::kName, "x"}, {FieldTag::kComments, "y"}};
  }

  uint32_t DeletedBytes() { return RequireStep(GetHeaderField(file(), FieldTag::kDeletedBytes)); }

  // The edit works on the bytes of the body and not through the tree calls, so it can leave a node
  // that they would not write. It is committed before the method returns, so that reads without
  // the lock meet it.
  void EditPage(uint32_t page, const std::function<void(MutableByteView)>& edit) {
    StoreChange change = BeginChange();
    PagePin pin = RequireStep(GetPage(file(), page));
    edit(RequireStep(pin.MarkPageDirty()));
    RequireStep(change.Commit());
  }
};

TEST_F(IndexTreeTest, FirstKeyMakesARootOverOneLeafWithTheSentinel) {
  const RecordReference index =
      Define(IndexOn({Part::Number(kNumberTag), Part::Number(FieldTag::kParent).Descending(),
                      Part::Text(FieldTag::kName, 4)}));
  EXPECT_EQ(Reached(OpenCursor(index).FirstKey()), 0U);
  const RecordCursor record =
      Open(AddEntry({{kNumberTag, 0x01020304U}, {FieldTag::kParent, 5U}, {FieldTag::kName, "a"}}));

  const std::vector<uint32_t> pages = LeftEdgeOf(TreeOf(post_office_, index));
  ASSERT_EQ(pages.size(), 2U);
  // The sentinel holds the last value of each part in the order of the index. For the descending
  // number that is 0, and for the text it is the full length of 3 with 0xFF bytes.
  const std::string sentinel = "\xFF\xFF\xFF\xFF\0\0\0\0\3\xFF\xFF\xFF"s;
  Bytes root;
  // A node begins with a 16-bit slot count. An inner slot is the key and then its child page,
  // which makes 2 + 12 + 4 = 18 bytes here.
  ByteWriter(root).U16(1).Append(AsBytes(sentinel)).U32(pages[1]);
  EXPECT_EQ(BodyOf(pages[0], root.size()), AsText(root));
  Bytes leaf;
  // Numbers are stored low byte first, so 0x01020304 becomes 4 3 2 1. The length byte of the text
  // is 2 because it counts the terminator after the letter, and one more zero pads the part to its
  // 4 bytes.
  ByteWriter(leaf).U16(2).Append(AsBytes("\4\3\2\1\5\0\0\0\2a\0\0"s));
  ByteWriter(leaf).U32(record.id()).U32(record.offset());
  ByteWriter(leaf).Append(AsBytes(sentinel)).U32(0).U32(0xFFFFFFFF);
  EXPECT_EQ(BodyOf(pages[1], leaf.size()), AsText(leaf));

  // This leaves only the sentinel, which a cursor must not give as a key.
  Delete(record.id());
  EXPECT_EQ(Reached(OpenCursor(index).LastKey()), 0U);
  EXPECT_THAT(Faults(), IsEmpty());
}

TEST_F(IndexTreeTest, LongTextsAreCutButNotForTheirTerminators) {
  const Part wide = Part::WideText(FieldTag::kWideName, 5, FieldTag::kName);
  // The first byte of a stored text is its length, and its top bit marks a text that was cut:
  // octal 203 is 0x80 + 3. A part of 4 bytes has room for 3. "abc" with its terminator loses only
  // the terminator and gets no mark, but in raw bytes the zero is data, so there the same input is
  // marked.
  const struct {
    Part part;
    std::string text;
    std::string stored;
  } cases[] = {
      {Part::Text(FieldTag::kName, 4), "abc\0"s, "\3abc"},
      {Part::Text(FieldTag::kName, 4), "abcd"s, "\203abc"},
      {Part::RawBytes(FieldTag::kConversationId, 4), "abc\0"s, "\203abc"},
      {wide, "a\0b\0\0\0"s, "\4a\0b\0"s},
      {wide, "a\0b\0c\0"s, "\204a\0b\0"s},
      {wide, "a\0\x3D\xD8\0\xDE"s, "\202a\0\0\0"s},  // a surrogate pair stays together
  };
  for (const auto& test : cases) {
    const KeyDefinition definition = RequireStep(MakeKeyDefinition(1, IndexOn({test.part})));
    const Key key = {{.text = ToBytes(AsBytes(test.text))}};
    EXPECT_EQ(AsText(RequireStep(EncodeKey(post_office_, definition, key))), test.stored);
  }
}

TEST_F(IndexTreeTest, AscendingKeysFillTheirLeavesAndOthersHalveThem) {
  const RecordReference index = DefineByNumber();
  // These 40 keys and the sentinel are the 41 slots that a leaf can hold: 2 + 41 * 12 = 494 bytes.
  AddNumbered(100, 40);
  EXPECT_THAT(LeafSizes(index), ElementsAre(41));
  // Key 140 finds the leaf full and moves to a new one with the sentinel, leaving 40 behind. Keys
  // up to 179 fill that leaf to 41 slots, and key 180 does the same again, which leaves 2 in the
  // last.
  AddNumbered(140, 41);
  EXPECT_THAT(LeafSizes(index), ElementsAre(40, 40, 2));
  // Key 1 brings the first leaf from 40 slots to 41. Key 2 would be the 42nd and does not go at
  // the end of the tree, so the leaf is split into 22 and 20.
  AddNumbered(1, 2);
  EXPECT_THAT(LeafSizes(index), ElementsAre(22, 20, 40, 2));
}

// Also in a list that only damage or another client leaves: an index named twice, two names before
// one root, and a name that no root follows.
TEST_F(IndexTreeTest, OneWalkOverTheListGivesEachIndexTheRootOfItsOwnSearch) {
  DefineByNumber();
  AddNumbered(1, 3);
  StoreChange change = BeginChange();
  RequireStep(Open({kDirectoryFile, kIndexListRecord})
                  .AppendAll({{FieldTag::kListedIndex, 9001U},
                              {FieldTag::kListedIndex, 9002U},
                              {FieldTag::kIndexRoot, 71U},
                              {FieldTag::kListedIndex, 9001U},
                              {FieldTag::kIndexRoot, 72U},
                              {FieldTag::kListedIndex, 9003U},
                              {FieldTag::kIndexRoot, 0U},
                              {FieldTag::kListedIndex, 9004U}}));

  std::map<RecordId, uint32_t> walked;
  ASSERT_OK(VisitListedRoots(file(), [&](RecordId index, uint32_t root) {
    // The emplace fails on an index that is visited twice, so 9001 must come up once, with its
    // first root and not with 72.
    EXPECT_TRUE(walked.emplace(index, root).second) << index;
    return true;
  }));
  for (const RecordId index : RequireStep(ListedIndexes(file()))) {
    // A search for one index takes the first root that follows its name, which gives 9002 the same
    // root as 9001. A root of 0 still counts as listed, but 9004 has none after it.
    const Result<uint32_t> alone = ReadListedRoot(file(), index);
    if (index == 9004) {
      EXPECT_EQ(alone.status(), Status::kIndexNotListed);
      EXPECT_FALSE(walked.contains(index));
    } else {
      ASSERT_OK(alone);
      EXPECT_EQ(walked.at(index), *alone) << index;
    }
  }
  EXPECT_EQ(walked.at(9001), 71U);
  EXPECT_EQ(walked.at(9002), 71U);

  size_t visits = 0;
  ASSERT_OK(VisitListedRoots(file(), [&](RecordId index, uint32_t /*root*/) {
    ++visits;
    return index != 9001;
  }));
  EXPECT_EQ(visits, walked.size() - 2);  // it stops at 9001, before 9002 and 9003
}

TEST_F(IndexTreeTest, AbandonedAndEmptiedPagesAreCounted) {
  const RecordReference index = DefineByNumber();
  IndexTree& tree = TreeOf(post_office_, index);
  // This record has no number and so gets no key by itself. The keys below are put in by hand, all
  // for the same record.
  const RecordId record = AddEntry().id;
  StoreChange change = BeginChange();
  // Keys 0 to 39 and the sentinel fill the leaf, so that the next key must split it.
  for (uint32_t key = 0; key < 40; ++key) ASSERT_OK(InsertKey(tree, {{key}}, record, 0));
  const uint32_t old_leaf = Root(index).child(0);
  const std::string old_body = BodyOf(old_leaf, kPageBodySize);

  // The split writes both halves to new pages. The old page is counted as 512 deleted bytes but
  // keeps its contents, so a reader without the lock that still holds its number finds a whole
  // node there.
  ASSERT_OK(InsertKey(tree, {{40}}, record, 0));
  EXPECT_EQ(DeletedBytes(), 512U);
  EXPECT_NE(Root(index).child(0), old_leaf);
  EXPECT_EQ(BodyOf(old_leaf, kPageBodySize), old_body);

  // The first leaf holds keys 0 to 39 and is given up when the last of them goes, which adds
  // another 512. The leaf with the sentinel stays even when key 40 is gone.
  for (uint32_t key = 0; key <= 40; ++key) ASSERT_OK(DeleteKey(tree, {{key}}, record));
  EXPECT_EQ(DeletedBytes(), 1024U);
  EXPECT_THAT(LeafSizes(index), ElementsAre(1));
  EXPECT_EQ(DeleteKey(tree, {{40}}, record), Status::kKeyNotFound);
}

TEST_F(IndexTreeTest, EleventhLevelIsRefusedAndNothingOfItCommitted) {
  // With two slots to a node, keys that come in no order fill ten levels within some hundred.
  const RecordReference index = DefineAsAnotherClient(post_office_, LongestKeyIndex());
  std::vector<uint32_t> numbers(1000);
  std::iota(numbers.begin(), numbers.end(), 1);
  // The fixed seed gives the same order on each run with the same library.
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(5));
  Status status = Status::kOk;
  for (auto number = numbers.begin(); status == Status::kOk && number != numbers.end(); ++number) {
    // Each record has a bracket of its own, so the failure at the end voids that one record and
    // not those before it.
    StoreChange change = BeginChange();
    status = RequireStep(CreateRecord(post_office_, kDirectoryFile, RecordType::kDirectoryEntry,
                                      NumberedEntry(*number)))
                 .Commit();
    // Once the commit of a record has failed inside it, the bracket can no longer be committed and
    // reports damage.
    EXPECT_EQ(change.Commit(), status == Status::kOk ? Status::kOk : Status::kDamaged);
  }
  EXPECT_EQ(status, Status::kTreeTooDeep);
  EXPECT_EQ(LeftEdgeOf(TreeOf(post_office_, index)).size(), kMaxTreeDepth);
  EXPECT_THAT(Faults(), IsEmpty());
}

// Nodes of two slots (another client's longest keys) and of three (our longest), filled by a run
// of ascending or descending keys. Each split leaves room beside the new key for the next one.
class SmallNodeTest : public IndexTreeTest,
                      public testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(SmallNodeTest, RunsInEitherDirectionSplitNodesWithoutDeepeningThemAll) {
  const auto [two_slots, ascending] = GetParam();
  const RecordReference index =
      two_slots ? DefineAsAnotherClient(post_office_, LongestKeyIndex())
                : Define(IndexOn({Part::Number(kNumberTag), Part::Text(FieldTag::kName, 128)}));
  constexpr uint32_t kCount = 300;
  StoreChange change = BeginChange();
  RecordIds ids;
  for (uint32_t i = 0; i < kCount; ++i) {
    ids.push_back(AddEntry(NumberedEntry(ascending ? i : kCount - i)).id);
  }
  ASSERT_OK(change.Commit());
  // The ids are in the order of adding. Descending keys run from 300 to 1, so the list is turned
  // round to match a walk in key order.
  if (!ascending) std::reverse(ids.begin(), ids.end());
  EXPECT_EQ(Walk(index), ids);
  EXPECT_LT(LeftEdgeOf(TreeOf(post_office_, index)).size(), kMaxTreeDepth);
  EXPECT_THAT(Faults(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(TwoSlotsAndAscending, SmallNodeTest,
                         testing::Combine(testing::Bool(), testing::Bool()));

TEST_F(IndexTreeTest, DamagedTreesGiveAStatusWithAndWithoutTheLock) {
  // Behind the 2-byte slot count and the 4-byte key of the first slot.
  constexpr size_t kFirstChild = 6;
  const uint32_t foreign = LeftEdgeOf(TreeOf(post_office_, {kDirectoryFile, kRecordIdIndex}))[1];
  // The level picks a page of the left edge: 0 is the root and 1 the leaf. Page 1 << 29 times 512
  // bytes is 2^38, which becomes 0 in 32 bits. A count of 42 needs 506 bytes, one slot more than a
  // leaf holds, and a count of 1 cuts off the sentinel behind the only key.
  const struct {
    const char* what;
    size_t level;
    std::function<void(MutableByteView, uint32_t root)> edit;
  } cases[] = {
      {"a loop", 0, [](auto body, uint32_t root) { StoreU32(body, kFirstChild, root); }},
      {"a page of records", 0, [](auto body, uint32_t) { StoreU32(body, kFirstChild, 0); }},
      {"another's node", 0, [&](auto body, uint32_t) { StoreU32(body, kFirstChild, foreign); }},
      {"a page that wraps", 0, [](auto body, uint32_t) { StoreU32(body, kFirstChild, 1U << 29); }},
      {"an empty root", 0, [](auto body, uint32_t) { StoreU16(body, 0, 0); }},
      {"too many slots", 1, [](auto body, uint32_t) { StoreU16(body, 0, 42); }},
      {"no sentinel", 1, [](auto body, uint32_t) { StoreU16(body, 0, 1); }},
  };
  // Added before any index is defined, so that each tree below starts with key 1 and the sentinel.
  AddNumbered(1, 1);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const RecordReference index = DefineByNumber();
    const std::vector<uint32_t> pages = LeftEdgeOf(TreeOf(post_office_, index));
    EditPage(pages[test.level], [&](MutableByteView body) { test.edit(body, pages[0]); });

    EXPECT_THAT(OpenCursor(index).LastKey(), FailsWith(Status::kIndexChanged));
    // The trees of earlier cases stay damaged, so the fault is looked for by the id of this index.
    EXPECT_THAT(Faults(), Contains(HasSubstr("index " + std::to_string(index.id))));
    const StoreChange change = BeginChange();
    EXPECT_EQ(InsertKey(TreeOf(post_office_, index), {{2}}, 1, 0), Status::kIndexChanged);
  }
}

// Each level has 62 slots that all lead to the one node below, so ten levels give 62^9 paths,
// about 10^16, without any loop. The depth limit alone would not end a count over them.
TEST_F(IndexTreeTest, NodesThatShareTheirChildrenCannotMakeASearchEndless) {
  const RecordReference index = DefineByNumber();
  IndexTree& tree = TreeOf(post_office_, index);
  StoreChange change = BeginChange();
  uint32_t page = RequireStep(tree.AppendNode(IndexNode(PageKind::kLeafNode, 4)));
  for (size_t level = 1; level < kMaxTreeDepth; ++level) {
    IndexNode node(PageKind::kInnerNode, 4);
    // A slot takes 8 bytes here, and 62 of them with the count make 498, as many as a node holds.
    for (int slot = 0; slot < 62; ++slot) node.InsertSlot(0, IndexNode::InnerSlot(Bytes(4), page));
    page = RequireStep(tree.AppendNode(node));
  }
  ASSERT_OK(WriteListedRoot(file(), index.id, page));
  ASSERT_OK(change.Commit());
  EXPECT_THAT(OpenCursor(index, KeyStartsWith({0})).CountKeys(), FailsWith(Status::kIndexChanged));
}

TEST_F(IndexTreeTest, CheckerTellsWhatIsWrong) {
  const RecordReference index = DefineByNumber();
  const RecordIds ids = AddNumbered(1, 50);
  const std::vector<uint32_t> pages = LeftEdgeOf(TreeOf(post_office_, index));
  // The first leaf holds keys 1 to 40 in slots of 12 bytes from offset 2: the key, the record at 6
  // and the location at 10. So 39 in the root is below the last key of its child, a count of 39
  // drops key 40, and swapping bytes 2 to 13 with 14 to 25 exchanges the first two slots.
  const struct {
    const char* fault;
    uint32_t page;
    std::function<void(MutableByteView)> edit;
  } cases[] = {
      {"too low an inner key", pages[0], [](auto body) { StoreU32(body, 2, 39); }},
      {"no key for record", pages[1], [](auto body) { StoreU16(body, 0, 39); }},
      {"a wrong key", pages[1], [](auto body) { StoreU32(body, 2, 0); }},
      {"a key too many", pages[1], [](auto body) { StoreU32(body, 6, 9999); }},
      {"a wrong location", pages[1], [](auto body) { StoreU32(body, 10, 0); }},
      {"out of order", pages[1],
       [](auto body) { std::swap_ranges(&body[2], &body[14], &body[14]); }},
      {"wrong check value", PageOfOffset(Open({kDirectoryFile, ids[9]}).offset()),
       [&](auto body) {
         body[PositionInBody(Open({kDirectoryFile, ids[9]}).offset()) + 13] ^= 1;
       }},
  };
  for (const auto& test : cases) {
    // Also shows that the case before has been undone completely.
    ASSERT_THAT(Faults(), IsEmpty());
    const std::string intact = BodyOf(test.page, kPageBodySize);
    EditPage(test.page, test.edit);
    EXPECT_THAT(Faults(), Contains(HasSubstr(test.fault)));
    EditPage(test.page, [&](MutableByteView body) { CopyBytes(AsBytes(intact), body); });
  }
}

}  // namespace
}  // namespace ko::test

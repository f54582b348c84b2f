/*
 * Moves cursors over small indexes of the directory file and checks where each move ends. A cursor
 * is opened on an index, at times with terms that bound it, and then steps, seeks a record or
 * searches by key. Some tests change the records between two moves, in changes that are committed
 * or dropped at the end of their scope. Others cover hashed and cut keys, where the record itself
 * settles a match, and requests that must be refused.
 */
#include "store/indexes/index_handle.h"

#include "store/indexes/index_fixture.h"
#include "store/indexes/record_key.h"
#include "store/indexes/tree_editing.h"
#include "store/records/record_chain.h"

namespace ko::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

using IndexHandleTest = IndexTest;

SearchKeys NameIs(const std::string& name) { return {SearchKey::Text(0, AsBytes(name))}; }

// The entries are numbered 1 to 6 and the cursor is bounded to 1 to 5. After each failure the next
// PrevKey lands one entry further down, which shows that the failure moved nothing; a cursor that
// had been reset would start again at 5.
TEST_F(IndexHandleTest, FailedMovesAndCountsLeaveTheCursorOnItsEntry) {
  const RecordReference index = DefineByNumber();
  const RecordIds ids = AddNumbered(1, 6);
  IndexHandle cursor = OpenCursor(index, {SearchKey::Number(0, 5, MatchMode::kAtOrBelow)});
  EXPECT_EQ(Reached(cursor.PrevKey()), ids[4]);
  EXPECT_EQ(Reached(cursor.NextKey()), 0U);
  EXPECT_EQ(Reached(cursor.PrevKey()), ids[3]);
  EXPECT_EQ(Reached(cursor.FindKey(KeyStartsWith({0}))), 0U);
  EXPECT_EQ(Reached(cursor.PrevKey()), ids[2]);
  EXPECT_THAT(cursor.CountKeys(), IsOkAndHolds(5U));
  EXPECT_EQ(cursor.SeekRecordKey(ids[5]), Status::kKeyNotFound);
  EXPECT_EQ(cursor.SeekRecordKey(AddEntry().id), Status::kKeyNotFound);
  EXPECT_EQ(Reached(cursor.PrevKey()), ids[1]);

  ASSERT_OK(cursor.SeekRecordKey(ids[3]));
  EXPECT_EQ(Reached(cursor.NextKey()), ids[4]);
  // The terms of a search do not limit what follows it.
  EXPECT_EQ(Reached(cursor.FindKey(KeyStartsWith({1}))), ids[0]);
  EXPECT_EQ(Reached(cursor.NextKey()), ids[1]);
}

TEST_F(IndexHandleTest, CursorGoesOnFromAnEntryThatWasDeletedMovedOrThrownAway) {
  const RecordReference index = DefineByNumber();
  const RecordIds ids = AddNumbered(1, 5);
  IndexHandle cursor = OpenCursor(index);
  ASSERT_OK(cursor.SeekRecordKey(ids[1]));
  Delete(ids[1]);
  // The cursor keeps the place of number 2 after that entry is gone, so the next one up is 3.
  EXPECT_EQ(Reached(cursor.NextKey()), ids[2]);
  Set(ids[2], kNumberTag, 99U);
  EXPECT_EQ(Reached(cursor.PrevKey()), ids[0]);
  {
    const StoreChange abandoned = BeginChange();
    const RecordId first = AddEntry({{kNumberTag, 2U}}).id;
    AddEntry({{kNumberTag, 3U}});
    EXPECT_EQ(Reached(cursor.NextKey()), first);
  }
  // Both new entries went with the dropped change, and the old 3 has become 99, so 4 follows.
  EXPECT_EQ(Reached(cursor.NextKey()), ids[3]);
}

TEST_F(IndexHandleTest, TreeThatWasThrownAwayIsForgotten) {
  const RecordReference index = DefineByNumber();
  IndexHandle cursor = OpenCursor(index);
  {
    const StoreChange abandoned = BeginChange();
    AddEntry({{kNumberTag, 1U}});
    ASSERT_OK(cursor.FirstKey());
  }
  EXPECT_EQ(Reached(cursor.NextKey()), 0U);
  const RecordIds ids = AddNumbered(1, 2);
  EXPECT_EQ(Walk(index), ids);
}

TEST_F(IndexHandleTest, WalkMayDeleteWhatItVisits) {
  const RecordReference index = DefineByNumber();
  AddNumbered(1, 100);
  IndexHandle cursor = OpenCursor(index);
  StoreChange change = BeginChange();
  EXPECT_OK(ForEachRecord(cursor, [&](auto record) { return DeleteRecord(post_office_, record); }));
  EXPECT_THAT(Walk(index), IsEmpty());
}

TEST_F(IndexHandleTest, HashFindsANameInEitherOrderOfItsParts) {
  const RecordReference index = Define(IndexOn({Part::HashedText(FieldTag::kName)}));
  const RecordId ann = AddEntry({{FieldTag::kName, "Smith\0Ann"s}}).id;
  EXPECT_THAT(Walk(index, NameIs("ann SMITH\0"s)), ElementsAre(ann));
  EXPECT_THAT(Walk(index, NameIs("Ann Smith")), IsEmpty());
  // 0xCBF43926 is the well-known CRC-32 check value of these nine digits; the hash leaves out the
  // final inversion.
  EXPECT_THAT(HashKeyText(post_office_, AsBytes("123456789")), IsOkAndHolds(~0xCBF43926U));
}

TEST_F(IndexHandleTest, SearchGoesPastAnotherTextWithTheSameHash) {
  const RecordReference index = Define(IndexOn({Part::HashedText(FieldTag::kName)}));
  const std::string names[] = {"UEJGTCUO"s, "IIWUCOUP"s};
  ASSERT_EQ(RequireStep(HashKeyText(post_office_, AsBytes(names[0]))),
            RequireStep(HashKeyText(post_office_, AsBytes(names[1]))));
  RecordIds ids;
  for (int i = 0; i < 4; ++i)
    ids.push_back(AddEntry({{FieldTag::kName, AsBytes(names[i % 2])}}).id);
  // All four keys are equal, so a search has to compare the name in the record. The last match for
  // the first name is ids[2], although ids[3] follows it with the same hash.
  EXPECT_THAT(Walk(index, NameIs(names[0])), ElementsAre(ids[0], ids[2]));
  EXPECT_THAT(Walk(index, NameIs(names[1])), ElementsAre(ids[1], ids[3]));
  EXPECT_EQ(Reached(OpenCursor(index).FindLastKey(NameIs(names[0]))), ids[2]);
}

TEST_F(IndexHandleTest, VerificationPassesOverKeysThatTheirRecordsNoLongerHave) {
  const RecordReference index = Define(IndexOn({Part::Text(FieldTag::kName, 4)}));
  const RecordCursor deleted = Open(AddEntry({{FieldTag::kName, "a"}}));
  const RecordCursor kept = Open(AddEntry({{FieldTag::kName, "cut but true"}}));
  Delete(deleted.id());
  const StoreChange change = BeginChange();
  IndexTree& tree = TreeOf(post_office_, index);
  // These keys go in without a change to the records: the first belongs to a deleted record, and
  // the second says b where the name begins with c.
  ASSERT_OK(InsertKey(tree, {{.text = {'a', 0}}}, deleted.id(), deleted.offset()));
  ASSERT_OK(InsertKey(tree, {{.text = {'b', 0}}}, kept.id(), kept.offset()));

  IndexHandle cursor = OpenCursor(index);
  EXPECT_EQ(Reached(cursor.FirstKey()), deleted.id());
  cursor.SetIndexVerifyRecords(true);
  // Verification must accept the true key although it holds just the start of the name. The entry
  // comes up once, since its false key is passed over.
  EXPECT_EQ(Reached(cursor.FirstKey()), kept.id());
  EXPECT_EQ(Reached(cursor.NextKey()), 0U);
}

// As a writer leaves it that dies between a record and the index nodes.
TEST_F(IndexHandleTest, CutKeyThatLostItsRecordHidesNoNeighbour) {
  const RecordReference index = Define(IndexOn({Part::Text(FieldTag::kName, 4)}));
  RecordIds ids;
  for (char last = 'a'; last < 'h'; ++last) {
    ids.push_back(AddEntry({{FieldTag::kName, "name "s + last}}).id);
  }
  // Writes over the entry of the name in the record and leaves its key in the tree. The seven
  // names agree as far as a key holds them, so a search or a deletion has to read the records to
  // tell them apart, and may meet this one on the way.
  Change(ids[4], [](RecordCursor& record) { return WriteFieldEntry(record, {.index = 0}); });
  ids.erase(ids.begin() + 4);

  EXPECT_EQ(Walk(index), ids);
  EXPECT_THAT(Walk(index, NameIs("name g")), ElementsAre(ids[5]));
  Delete(ids[4]);
  EXPECT_THAT(Walk(index, NameIs("name f")), IsEmpty());
}

TEST_F(IndexHandleTest, BadRequestsAreRefused) {
  const RecordReference index = DefineByNumber();
  // The index has one part, numbered 0, and match modes end at 5. Opening and searching must give
  // the same refusal.
  const std::pair<SearchKeys, Status> cases[] = {
      {{SearchKey::Number(1, 0)}, Status::kBadIndexRequest},
      {SearchKeys(11, SearchKey::Number(0, 0)), Status::kBadIndexRequest},
      {NameIs("text for a number"), Status::kBadIndexRequest},
      {{SearchKey::Number(0, 0, MatchMode{6})}, Status::kBadMatchMode},
  };
  for (const auto& [terms, status] : cases) {
    EXPECT_THAT(OpenFilteredIndex(post_office_, index, terms), FailsWith(status));
    EXPECT_THAT(OpenCursor(index).FindKey(terms), FailsWith(status));
  }
  EXPECT_THAT(OpenIndex(post_office_, {kDirectoryFile, 99}), FailsWith(Status::kNoSuchDefinition));
  EXPECT_THAT(OpenIndex(post_office_, {StoreFileId::Mailbox(9), kRecordIdIndex}),
              FailsWith(Status::kFileNotOpen));
}

TEST_F(IndexHandleTest, HandleEndsWithItsFile) {
  PostOfficeHandle& other = store_.OpenHandle();
  ASSERT_OK_AND_ASSIGN(IndexHandle cursor, OpenIndex(other, {kDirectoryFile, kDefinitionsIndex}));
  ASSERT_OK(cursor.FirstKey());
  store_.CloseHandle(other);
  EXPECT_THAT(cursor.NextKey(), FailsWith(Status::kBadIndexRequest));
}

}  // namespace
}  // namespace ko::test

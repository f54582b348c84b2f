/*
 * Changes records through the store's ordinary calls and compares the keys that the indexes then
 * hold with those expected. Each test defines its indexes before it adds records, so the keys come
 * from the commits and not from building an index over existing records. Walk gives the record ids
 * in key order, which shows both who has a key and how whole texts compare, while Faults has the
 * checker go over the store. The last two groups look at what lies beside the keys: the counts in
 * the index list, and the entries that a tracking file makes for its changed records.
 */
#include <utility>
#include <vector>

#include "store/indexes/index_fixture.h"
#include "store/post_office_handle.h"
#include "store/records/record_chain.h"

namespace ko::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

using KeyUpkeepTest = IndexTest;

TEST_F(KeyUpkeepTest, OnlyListedTypesWithAllKeyFieldsGetAKey) {
  const RecordReference index = Define(IndexOn({Part::Text(FieldTag::kName, 8)}));
  // Has the name but is of a type that the index does not cover. The two entries after it are of
  // the right type, one without a name and one with an empty name.
  AddRecord(post_office_, kDirectoryFile, RecordType::kLink, {{FieldTag::kName, "a link"}});
  AddEntry();
  const RecordId id = AddEntry({{FieldTag::kName, FieldData::Empty()}}).id;
  EXPECT_THAT(Walk(index), IsEmpty());

  Set(id, FieldTag::kComments, "no key part");
  // A commit that leaves all keys as they were does not set the flag. The one below gives the
  // record its first key and does.
  EXPECT_EQ(Open({kDirectoryFile, id}).flags(), 0U);
  Set(id, FieldTag::kName, "named");
  EXPECT_THAT(Walk(index), ElementsAre(id));
  EXPECT_EQ(Open({kDirectoryFile, id}).flags(), kRecordKeysChangedFlag);
}

TEST_F(KeyUpkeepTest, AlternateFieldStandsInUntilThePartHasItsOwn) {
  // A part of 5 bytes has one for the length and room for two wide characters, so Maria, Mark and
  // Marc are all stored as "Ma". Finding and ordering them therefore depends on the texts in the
  // records.
  const RecordReference index =
      Define(IndexOn({Part::WideText(FieldTag::kWideName, 5, FieldTag::kName)}));
  const RecordId wide = AddEntry({{FieldTag::kWideName, u"Maria"}}).id;
  const RecordId plain = AddEntry({{FieldTag::kName, "Mark"}}).id;
  // The narrow name is found by a wide text in other case, so it is converted before it is
  // compared.
  EXPECT_THAT(Walk(index, {SearchKey::Text(0, AsBytes("m\0a\0r\0k\0"s))}), ElementsAre(plain));
  EXPECT_THAT(Walk(index), ElementsAre(wide, plain));

  // The record's own wide name now takes the place of the alternate, and Marc comes before Maria.
  // Removing it brings back Mark, which comes after.
  Set(plain, FieldTag::kWideName, u"Marc");
  EXPECT_THAT(Walk(index), ElementsAre(plain, wide));
  Change(plain, [](RecordCursor& record) { return record.Remove(FieldTag::kWideName); });
  EXPECT_THAT(Walk(index), ElementsAre(wide, plain));
  EXPECT_THAT(Faults(), IsEmpty());
}

TEST_F(KeyUpkeepTest, KeysComeFromWhatIsStoredNotFromWhatWasWritten) {
  post_office_.text_settings().session_code_page = kCodePageAnsiLatin1;
  const RecordReference by_name = Define(IndexOn({Part::Text(FieldTag::kName, 16)}));
  const RecordReference by_hash = Define(IndexOn({Part::HashedText(FieldTag::kName)}));
  const RecordId id = AddEntry({{FieldTag::kName, "Zed"}}).id;
  Set(id, FieldTag::kName, "Zo\xE9");
  // A second field with the same tag must not change the key, which comes from the first.
  Change(id, [](RecordCursor& record) { return record.Append(FieldTag::kName, "a later entry"); });

  // The capital form of the stored name. The hash index finds it too, so both forms must give the
  // same hash.
  const SearchKeys name = {SearchKey::Text(0, AsBytes("ZO\xC9\0"s))};
  EXPECT_THAT(Walk(by_name, name), ElementsAre(id));
  EXPECT_THAT(Walk(by_hash, name), ElementsAre(id));
  // An empty first name gives no key, and the entry appended above does not stand in for it.
  Set(id, FieldTag::kName, FieldData::Empty());
  EXPECT_THAT(Walk(by_hash), IsEmpty());
  EXPECT_THAT(Faults(), IsEmpty());
}

TEST_F(KeyUpkeepTest, FlagsThatAProgramReadsAreKeptUpLikeFields) {
  constexpr uint32_t kHidden = 0x400;
  // The program is true for a record with neither bit set. With flags of 0x400 the bit-and gives
  // 0x400 and the not turns that into 0, so the record loses its key although no field of it has
  // changed.
  const RecordReference index =
      Define(IndexOn({Part::Number(kNumberTag)}, kWithDuplicates,
                     CriteriaProgram()
                         .AddRecordFlagsTerm(CriteriaToken::kBitAnd, kHidden | kRecordDeletedFlag)
                         .AddOperator(CriteriaToken::kNot)));
  const RecordId id = AddNumbered(1, 1)[0];
  Change(id, [](RecordCursor& record) { return record.SetUserFlags(kHidden); });
  EXPECT_THAT(Walk(index), IsEmpty());
  Change(id, [](RecordCursor& record) { return record.SetUserFlags(0); });
  EXPECT_THAT(Walk(index), ElementsAre(id));
  Delete(id);
  EXPECT_THAT(Walk(index), IsEmpty());
}

TEST_F(KeyUpkeepTest, UniqueIndexComparesWholeTexts) {
  // Without the flag for duplicates the index is unique. The part has room for three characters,
  // so all names here are stored as "lon" and only the texts in the records tell them apart.
  Define(IndexOn({Part::Text(FieldTag::kName, 4)}, kIndexDefinitionFlag));
  AddEntry({{FieldTag::kName, "long name 1"}});
  const RecordReference second = AddEntry({{FieldTag::kName, "long name 2"}});
  // Equal to the record's own name but for case, which must not count as a duplicate of itself.
  Set(second.id, FieldTag::kName, "LONG NAME 2");
  Set(second.id, FieldTag::kName, "long name 0");
  // The first record has this name in other case, so the change is refused, and the checker must
  // find nothing left of it.
  EXPECT_EQ(SetRecordText(post_office_, second, FieldTag::kName, "Long Name 1"),
            Status::kDuplicateKey);
  EXPECT_THAT(Faults(), IsEmpty());
}

// An index defined after another was deleted takes its place in the list, ahead of older ones. The
// counts of a record's keys, written together, still go each to its own index.
TEST_F(KeyUpkeepTest, EachCountIsKeptWhereverTheListHasItsIndex) {
  const RecordReference dropped = DefineByNumber();
  const RecordReference by_name = Define(IndexOn({Part::Text(FieldTag::kName, 8)}));
  const RecordReference by_mailbox =
      Define(IndexOn({Part::Number(FieldTag::kMailbox)}, kIndexDefinitionFlag));
  ASSERT_OK(DeleteKeyDefinition(post_office_, dropped));
  const RecordReference by_number = DefineByNumber();
  RecordIds listed;
  for (const FieldEntry& entry : RequireStep(Open({kDirectoryFile, kIndexListRecord}).Entries())) {
    if (entry.tag == FieldTag::kListedIndex) listed.push_back(entry.value);
  }
  // The new index stands where the dropped one was, before two that are older, so the order of the
  // list is not the order of definition.
  ASSERT_THAT(listed, ElementsAre(kRecordIdIndex, kDefinitionsIndex, by_number.id, by_name.id,
                                  by_mailbox.id));

  // Ann gets a key in all three indexes and Bob in two, so one commit has several counts to write.
  const RecordId ann =
      AddEntry({{kNumberTag, 1}, {FieldTag::kName, "Ann"}, {FieldTag::kMailbox, 1}}).id;
  const RecordId bob = AddEntry({{kNumberTag, 2}, {FieldTag::kName, "Bob"}}).id;
  // Replaces one key by another, which leaves the count as it was. Bob's mailbox below adds a key
  // to the third index alone.
  Set(ann, FieldTag::kName, "Amy");
  Set(bob, FieldTag::kMailbox, 2);
  EXPECT_THAT(Faults(), IsEmpty());
  Delete(ann);
  EXPECT_THAT(Faults(), IsEmpty());
}

// A list that has lost the count of an index fails the commit of a record that it covers, after
// the other indexes have taken their keys, and the bracket keeps none of it.
TEST_F(KeyUpkeepTest, CountThatCannotBeFoundFailsTheCommitAndVoidsTheBracket) {
  const RecordReference index = DefineByNumber();
  Change(kIndexListRecord, [](RecordCursor& list) -> Status {
    // The list ends with the count of the index defined last.
    KO_ASSIGN_OR_RETURN(const std::vector<FieldEntry> entries, list.Entries());
    // Writes over the entry at its own index, so that the entries before it stay where they are.
    return WriteFieldEntry(list, {FieldTag::kEmptySlot, entries.back().index, 0});
  });

  StoreChange change = BeginChange();
  ASSERT_OK_AND_ASSIGN(
      RecordCursor record,
      CreateRecord(post_office_, kDirectoryFile, RecordType::kDirectoryEntry, {{kNumberTag, 1}}));
  // The error comes from the commit of the record, and the bracket around it then fails as
  // damaged. Neither the record nor a key of it may be found afterwards.
  EXPECT_EQ(record.Commit(), Status::kIndexNotListed);
  EXPECT_EQ(change.Commit(), Status::kDamaged);
  EXPECT_EQ(OpenRecord(post_office_, {kDirectoryFile, record.id()}).status(),
            Status::kNoSuchRecord);
  EXPECT_THAT(Walk(index), IsEmpty());
}

// Where the changed-records index takes equal keys, each commit and deletion is an entry of its
// own, as other clients read them. A unique one lists a record once.
class ChangedRecordsTest : public IndexTest, public testing::WithParamInterface<bool> {
 protected:
  using Entries = std::vector<std::pair<RecordId, uint32_t>>;

  // The record and location of each entry of a tree of one leaf.
  Entries LeafEntries(RecordReference index) {
    IndexTree& tree = TreeOf(post_office_, index);
    // A walk gives a record once even if it has several entries, so the leaf is read directly. The
    // last page of the left edge is the only leaf here.
    const IndexNode leaf = RequireStep(tree.ReadNode(LeftEdgeOf(tree).back()));
    Entries entries;
    for (size_t slot = 0; slot < leaf.size(); ++slot) {
      const IndexEntry entry = leaf.entry(slot);
      // The sentinel has record 0 and is left out.
      if (entry.record != 0) entries.emplace_back(entry.record, entry.location);
    }
    return entries;
  }
};

TEST_P(ChangedRecordsTest, TrackingFileEntersEachChangeWhereItsIndexTakesThem) {
  const bool takes_equal_keys = GetParam();
  const RecordReference index = {kDirectoryFile, kChangedRecordsIndex};
  ASSERT_OK(CreateKeyDefinition(post_office_, index,
                                {.name = "Changed",
                                 .flags = kIndexDefinitionFlag | kSystemIndexFlag |
                                          (takes_equal_keys ? kDuplicateKeysFlag : 0),
                                 .record_types = {RecordType::kHeader},
                                 .parts = {Part::Number(FieldTag::kRecordId)}}));
  // Both records are added before tracking begins and make no entries.
  const RecordReference deleted = AddEntry();
  AddEntry();

  StoreChange change = BeginChange();
  // From here on commits and deletions are entered. Setting the flag makes no entry for the header
  // itself.
  ASSERT_OK(ChangeRecordFlags(post_office_, {kDirectoryFile, kHeaderRecord}, kHeaderTracksChanges,
                              FlagChange::kSet));
  const RecordReference added = AddEntry();
  ASSERT_OK(SetRecordText(post_office_, added, FieldTag::kName, "Ann"));
  ASSERT_OK(SetRecordText(post_office_, added, FieldTag::kName, "Bob"));
  ASSERT_OK(DeleteRecord(post_office_, deleted));
  ASSERT_OK(change.Commit());

  // Entries are in the order of record ids, and the deleted record was added first. The other was
  // committed three times, by its creation and two new names, and all three entries have the
  // location where it ends up.
  const std::pair first = {deleted.id, Open(deleted).offset()};
  const std::pair second = {added.id, Open(added).offset()};
  const Entries expected =
      takes_equal_keys ? Entries{first, second, second, second} : Entries{first, second};
  EXPECT_EQ(LeafEntries(index), expected);
  ASSERT_OK_AND_ASSIGN(IndexHandle handle, OpenIndex(post_office_, index));
  // With equal keys this is 4, though the walk below still gives only two records.
  EXPECT_THAT(handle.CountKeys(), IsOkAndHolds(expected.size()));  // from the index list
  EXPECT_THAT(WalkIndex(post_office_, index), ElementsAre(deleted.id, added.id));
  EXPECT_THAT(Faults(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(EqualKeys, ChangedRecordsTest, testing::Bool());

}  // namespace
}  // namespace ko::test

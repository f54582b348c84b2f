/*
 * Tests what a bracket of changes to the directory file leaves behind when it is committed,
 * flushed, voided or abandoned. The fixture defines two indexes and adds two entries; the tests
 * then work through `post_office_`, mostly inside an open StoreChange. Reads through a second
 * handle show what has reached the file, and a shared check compares both indexes with the entries
 * that should be left.
 */
#include "store/records/store_change.h"

#include "store/indexes/index_maintenance.h"
#include "store/indexes/index_search.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "support/record_fixture.h"
#include "support/store_checker.h"

namespace ko::test {
namespace {

using ::testing::IsEmpty;

// Two entries, in an index by name and, after it, a unique one by mailbox.
class StoreChangeTest : public RecordTest {
 protected:
  static constexpr RecordReference kByName = {kDirectoryFile, kEntriesByName};
  static constexpr RecordReference kByMailbox = {kDirectoryFile, kEntriesByMailbox};

  StoreChangeTest() {
    RequireStep(CreateKeyDefinition(post_office_, kByName,
                                    {.name = "Name",
                                     .record_types = {RecordType::kDirectoryEntry},
                                     .parts = {KeyPartDescription::Text(FieldTag::kName, 32)}}));
    RequireStep(CreateKeyDefinition(post_office_, kByMailbox,
                                    {.name = "Mailbox",
                                     .record_types = {RecordType::kDirectoryEntry},
                                     .parts = {KeyPartDescription::Number(FieldTag::kMailbox)}}));
  }

  // As a newcomer to the file sees it.
  std::string NameOnDisk(RecordReference entry) {
    // Opens the store anew for the read, so a change still pending on `post_office_` does not
    // show: the first test gets "Ann" until the outer commit and "Amy" after it.
    return RequireStep(GetRecordText(store_.OpenHandle(), entry, FieldTag::kName));
  }

  // The entries must stand in an order that suits both indexes, as {ann_, bob_, cy} does with Ann,
  // Bob, Cy and 1, 2, 3. Call it once the change has ended, since it expects the lock to be free.
  void ExpectIndexesHold(const std::vector<RecordReference>& entries) {
    EXPECT_THAT(CollectRecords(post_office_, kByName), IsOkAndHolds(entries));
    EXPECT_THAT(CollectRecords(post_office_, kByMailbox), IsOkAndHolds(entries));
    EXPECT_THAT(CheckStoreFile(post_office_, kDirectoryFile), IsEmpty());
    EXPECT_TRUE(LockIsFree(store_.PathOf(FileSpec{kDirectoryFile})));
  }

  void SetUp() override {
    ann_ = AddEntry({{FieldTag::kName, "Ann"}, {FieldTag::kMailbox, 1}});
    bob_ = AddEntry({{FieldTag::kName, "Bob"}, {FieldTag::kMailbox, 2}});
  }

  RecordReference ann_;
  RecordReference bob_;
};

TEST_F(StoreChangeTest, OnlyTheOutermostCommitWrites) {
  StoreChange outer = BeginChange();
  ASSERT_OK(SetRecordText(post_office_, ann_, FieldTag::kName, "Amy"));
  // An inner change that fails before it changes anything does no harm.
  EXPECT_EQ(SetRecordText(post_office_, {kDirectoryFile, 999}, FieldTag::kName, "Nobody"),
            Status::kNoSuchRecord);
  // A refresh inside the bracket must not drop the pending "Amy", which the commit below still has
  // to write.
  EXPECT_OK(RefreshOpenStoreFile(post_office_, kDirectoryFile));
  EXPECT_EQ(NameOnDisk(ann_), "Ann");

  ASSERT_OK(outer.Commit());
  EXPECT_EQ(NameOnDisk(ann_), "Amy");
  EXPECT_EQ(Open(ann_).flags(), kRecordKeysChangedFlag);
  EXPECT_EQ(outer.Commit(), Status::kNotLocked);
}

TEST_F(StoreChangeTest, DuplicateKeyInAFieldWriteVoidsTheBracket) {
  StoreChange change = BeginChange();
  AddEntry({{FieldTag::kName, "Cy"}, {FieldTag::kMailbox, 3}});

  // Mailbox 2 is Bob's, so the second field clashes. The name set in the same call must go back
  // too, and Cy, added earlier in the bracket, is lost with it.
  EXPECT_EQ(Open(ann_).SetAll({{FieldTag::kName, "Zoe"}, {FieldTag::kMailbox, 2}}),
            Status::kDuplicateKey);

  EXPECT_THAT(Open(ann_).Text(FieldTag::kName), IsOkAndHolds("Ann"));
  EXPECT_EQ(Open(bob_).Set(FieldTag::kParent, 1), Status::kDamaged);
  EXPECT_EQ(change.Flush(), Status::kDamaged);
  EXPECT_EQ(change.Commit(), Status::kDamaged);
  EXPECT_THAT(Open(ann_).Number(FieldTag::kMailbox), IsOkAndHolds(1U));
  ExpectIndexesHold({ann_, bob_});
}

TEST_F(StoreChangeTest, DuplicateNewRecordIsDeletedAndTheBracketGoesOn) {
  StoreChange change = BeginChange();
  ASSERT_OK_AND_ASSIGN(auto twin,
                       CreateRecord(post_office_, kDirectoryFile, RecordType::kDirectoryEntry,
                                    {{FieldTag::kName, "Al"}, {FieldTag::kMailbox, 2}}));
  // The clash shows at the record's own commit, not at its creation. "Al" sorts before "Ann", so a
  // key left in the name index would come first in the final check.
  EXPECT_EQ(twin.Commit(), Status::kDuplicateKey);
  EXPECT_TRUE(twin.is_deleted());

  const RecordReference cy = AddEntry({{FieldTag::kName, "Cy"}, {FieldTag::kMailbox, 3}});
  ASSERT_OK(change.Commit());
  ExpectIndexesHold({ann_, bob_, cy});
}

TEST_F(StoreChangeTest, InnerAbandonTakesAllButWhatWasFlushed) {
  StoreChange outer = BeginChange();
  ASSERT_OK(Open(ann_).Set(FieldTag::kName, "Amy"));
  ASSERT_OK(outer.Flush());
  ASSERT_OK(Open(bob_).Set(FieldTag::kName, "Ben"));
  {
    // Never committed, so the end of the block abandons it, and the outer change can no longer
    // commit: "Ben" is lost, while "Amy" was flushed before.
    const StoreChange inner = BeginChange();
    AddEntry();
  }
  EXPECT_EQ(outer.Commit(), Status::kDamaged);

  EXPECT_EQ(NameOnDisk(ann_), "Amy");
  EXPECT_EQ(NameOnDisk(bob_), "Bob");
  ExpectIndexesHold({ann_, bob_});
}

TEST_F(StoreChangeTest, AbandonedIdIsHandedOutAgainAtItsNewPlace) {
  StoreChange abandoned = BeginChange();
  const RecordReference lost = AddEntry({{FieldTag::kName, "Lost"}});
  ASSERT_OK(abandoned.Abandon());
  EXPECT_THAT(OpenRecord(post_office_, lost), FailsWith(Status::kNoSuchRecord));

  // This longer name is written between the two, so the new record need not land where the lost
  // one lay.
  ASSERT_OK(SetRecordText(post_office_, ann_, FieldTag::kName, "Annabel"));
  EXPECT_EQ(AddEntry({{FieldTag::kName, "Found"}}), lost);
  EXPECT_THAT(GetRecordText(post_office_, lost, FieldTag::kName), IsOkAndHolds("Found"));
}

TEST_F(StoreChangeTest, FailedCommitIsReportedAndLeavesNoLock) {
  faults_.Inject({.operation = FileOperation::kSync, .file = "qvpods", .times = kLasting});

  EXPECT_NE(SetRecordText(post_office_, ann_, FieldTag::kName, "Amy"), Status::kOk);

  EXPECT_TRUE(LockIsFree(store_.PathOf(FileSpec{kDirectoryFile})));
  // After the failed commit the open file refuses reads and locks, but it can still be closed.
  EXPECT_THAT(OpenRecord(post_office_, ann_), FailsWith(Status::kBadArgument));
  EXPECT_EQ(LockStoreFile(post_office_, kDirectoryFile), Status::kBadArgument);
  EXPECT_OK(CloseStoreFile(post_office_, kDirectoryFile));
}

}  // namespace
}  // namespace ko::test

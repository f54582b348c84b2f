/*
 * Checks lists that walk the records of a store through an index: their order, filters, matching,
 * and behaviour when records or the session change underneath. Most tests use list_, which shows
 * the children of one folder and starts with three of them. Others open lists or lookups on the
 * directory, where entries are found by kind and name. Position matters throughout, so many checks
 * follow an operation with Next to see where it left the list.
 */
#include "core/lists/record_list.h"

#include "core/lists/entry_lookup.h"
#include "core/lists/list_fixture.h"
#include "support/child_process.h"

namespace ko::test {
namespace {

using namespace std::string_view_literals;
using ::testing::ElementsAre;

class RecordListTest : public ListFixture {
 protected:
  const RecordId sales_ = AddFolder("Sales");
  const RecordId archive_ = AddFolder("archive", kUserFoldersRoot, kMirroredFolderFlag);
  // This folder lies one level deeper, so list_ must neither show it nor match it.
  const RecordId nested_ = AddFolder("Nested", sales_);
  const RecordId travel_ = AddFolder("Travel", kUserFoldersRoot, kMirroredFolderFlag);
  const std::unique_ptr<RecordList> list_ = OpenChildren(session(), kUserFoldersRoot);
};

TEST_F(RecordListTest, WalksBothWaysCountsAndFilters) {
  // The order ignores case: by byte value "archive" would come after "Travel".
  EXPECT_THAT(Walk(*list_), ElementsAre(archive_, sales_, travel_));
  EXPECT_THAT(list_->Count(), IsOkAndHolds(3));
  // This walk starts from Travel, where the first one ended, so only the two before it are
  // answered.
  EXPECT_THAT(Walk(*list_, Movement::kPrev), ElementsAre(sales_, archive_));
  EXPECT_THAT(list_->GetNumber(KO_ATTR_RECORD_CLASS), IsOkAndHolds(user_.mailbox.value()));

  RecordQuery mirrored = {kFoldersByParent, KeyStartsWith({kUserFoldersRoot})};
  mirrored.filter.AddRecordFlagsTerm(CriteriaToken::kBitAnd, kMirroredFolderFlag);
  ASSERT_OK_AND_ASSIGN(const auto filtered, RecordList::Open(session(), user_.mailbox, mirrored));
  // Sales lacks the flag and is passed over, both in walking and in counting.
  EXPECT_THAT(Walk(*filtered, Movement::kLast), ElementsAre(travel_, archive_));
  EXPECT_THAT(filtered->Count(), IsOkAndHolds(2));
}

TEST_F(RecordListTest, MatchesAndWalksOnFromTheMatchOrFromWhereItWas) {
  // Sales is found by size 6, one more than its five letters. Nested exists, but under another
  // parent, so neither its name nor its identifier is found.
  const MatchCase cases[] = {
      {KO_ATTR_NAME, "SALES", KO_MATCH_EXACT, sales_},
      {KO_ATTR_NAME, "Sa", 0, kNoItem},
      {KO_ATTR_NAME, "Sa", KO_MATCH_PREFIX, sales_},
      {KO_ATTR_NAME, "Ra", KO_MATCH_PREFIX, kNoItem},
      {KO_ATTR_NAME, "#Ra", KO_MATCH_NEAREST, sales_},
      {KO_ATTR_NAME, "Nested", KO_MATCH_EXACT, kNoItem},
      {KO_ATTR_RECORD_ID, sales_, 0, sales_},
      {KO_ATTR_RECORD_ID, nested_, 0, kNoItem},
      {KO_ATTR_RECORD_ID, 99999U, 0, kNoItem},
      {KO_ATTR_NAME_SIZE, 6U, 0, sales_},
      {KO_ATTR_NAME_SIZE, 60U, 0, kNoItem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    ASSERT_OK(list_->First());
    EXPECT_THAT(list_->Match(c.id, c.value, c.flags), IsOkAndHolds(c.found));
    // A hit leaves the list on Sales, so Travel is next. A miss leaves it on the first record, so
    // Sales is next.
    EXPECT_THAT(list_->Next(), IsOkAndHolds(c.found != kNoItem ? travel_ : sales_));
  }
  ASSERT_OK(list_->First());
  EXPECT_THAT(list_->LocateName("Travel", NameForm::kAsGiven), IsOkAndHolds(travel_));
  // LocateName only answers and does not move the list; from Travel there would be no next record.
  EXPECT_THAT(list_->Next(), IsOkAndHolds(sales_));
}

TEST_F(RecordListTest, SeesAnotherProcessAfterARefreshAndWalksOnFromADeletedRecord) {
  ASSERT_OK(list_->First());
  ASSERT_THAT(list_->Next(), IsOkAndHolds(sales_));
  ChildProcess other([&] {
    const auto other_session = OpenAsUser();
    CreateFolder(*other_session, "Taxes", kUserFoldersRoot);
    // The record being deleted is the one on which the list stands in this process.
    ASSERT_OK(ChangeRecord(other_session->GetPostOfficeHandle(), {user_.mailbox, sales_},
                           [](RecordCursor& folder) { return folder.Delete(); }));
  });
  // The other process must be done before the refresh, or its changes might not be seen yet.
  ASSERT_EQ(other.Wait(), ChildEnd::kPassed);

  ASSERT_THAT(list_->Refresh(), IsOkAndHolds(true));
  ASSERT_OK(list_->Next());
  // The list walks on from the place the deleted record had, and "Taxes" sorts between "Sales" and
  // "Travel".
  EXPECT_THAT(list_->GetText(KO_ATTR_NAME), IsOkAndHolds("Taxes"));
  EXPECT_THAT(list_->Match(KO_ATTR_RECORD_ID, sales_, 0), IsOkAndHolds(kNoItem));
  // One folder went and one came, so there are three again.
  EXPECT_THAT(list_->Count(), IsOkAndHolds(3));
}

TEST_F(RecordListTest, AListThatOutlivesTheLoginFails) {
  // With a current record in place, the failures below come from the logout and not from having
  // nothing to read.
  ASSERT_OK(list_->First());
  ASSERT_OK(session().Logout());
  EXPECT_THAT(list_->Next(), FailsWith(ApiError::kFailed));
  EXPECT_THAT(list_->GetText(KO_ATTR_NAME), FailsWith(ApiError::kFailed));
}

TEST_F(RecordListTest, FindsEntriesByKindAndUsersEitherWayRound) {
  const RecordId user = office_.AddEntry(EntryKind::kUser, "van Doe, Jane");
  const RecordId board = office_.AddEntry(EntryKind::kBoard, "Jane van Doe");
  // The entries were added through office_, so what this session holds of the directory is dropped
  // before it searches.
  ASSERT_OK(list_->Invalidate(kDirectoryFile));
  const auto find = [&](EntryKind kind, std::string_view name) {
    return FindEntryByName(session(), kDirectoryFile, kind, name);
  };
  // The user is found with the parts of the name swapped and in another case, and also with a
  // space before the comma. The board bears the same name, so the kind must keep the two apart.
  EXPECT_THAT(find(EntryKind::kUser, "jane van doe"), IsOkAndHolds(user));
  EXPECT_THAT(find(EntryKind::kUser, "van Doe , Jane"), IsOkAndHolds(user));
  EXPECT_THAT(find(EntryKind::kBoard, "Jane van Doe"), IsOkAndHolds(board));
  EXPECT_THAT(find(EntryKind::kList, "Jane van Doe"), IsOkAndHolds(0));

  ASSERT_OK_AND_ASSIGN(
      const auto boards,
      RecordList::Open(session(), kDirectoryFile,
                       {.index = kEntriesByKind,
                        .prefix = KeyStartsWith({static_cast<uint32_t>(EntryKind::kBoard)}),
                        .names = NameLookup{.key_part = 1, .tries_swapped_parts = true}}));
  // A zero byte separates the two parts of the name. The sv suffix keeps it and what follows,
  // where a plain literal would end there.
  EXPECT_THAT(boards->LocateName("van Doe\0Jane"sv, NameForm::kEitherWayRound),
              IsOkAndHolds(board));
  EXPECT_THAT(boards->LocateName("van Doe\0Jane"sv, NameForm::kAsGiven), IsOkAndHolds(kNoItem));
}

TEST_F(RecordListTest, TellsWhichFlagValuesOfAnEntryMeetAMask) {
  const RecordId both = office_.AddEntry(EntryKind::kPostOffice, "Both",
                                         {{FieldTag::kFlagValue, 2U}, {FieldTag::kFlagValue, 4U}});
  ASSERT_OK(list_->Invalidate(kDirectoryFile));
  using ::testing::FieldsAre;
  // The first answer says that some value meets the mask, the second that some value does not.
  // With mask 2 the values 2 and 4 give both; with mask 6 both values meet it, so the second is
  // false.
  EXPECT_THAT(CheckEntryFlagValues(store(), both, 2), IsOkAndHolds(FieldsAre(true, true)));
  EXPECT_THAT(CheckEntryFlagValues(store(), both, 6), IsOkAndHolds(FieldsAre(true, false)));
  // The user answers as an entry with the single value 1 would: mask 1 is met and mask 2 is not.
  EXPECT_THAT(CheckEntryFlagValues(store(), user_.id, 1), IsOkAndHolds(FieldsAre(true, false)));
  EXPECT_THAT(CheckEntryFlagValues(store(), user_.id, 2), IsOkAndHolds(FieldsAre(false, true)));
}

}  // namespace
}  // namespace ko::test

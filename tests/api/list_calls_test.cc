/*
 * Checks how lists walk, locate, refresh, sort, filter and move their items. A list handle stands
 * on a current item, and calls such as KoNext and KoLocate change it, while the attribute calls
 * read from it, so the order of calls matters throughout. The first fixture fills a directory and
 * looks at it through plain lists and through views. The second has mail in it and tries moves
 * between lists that fit each other and lists that don't.
 */
#include <string>
#include <vector>

#include "support/api_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;

class ListCallsTest : public ApiTest {
 protected:
  // The members are initialized before this body runs, so directory_ is already open. RequireOk is
  // used because an ASSERT macro returns from its function, which a constructor doesn't allow.
  ListCallsTest() {
    for (const char* name : {"Adams, Al", "Miller, Mo", "Nolan, Ned", "Young, Cat"}) {
      RequireOk(KoDirCreate(directory_, name, KO_LETTER_USER, nullptr, nullptr, nullptr));
    }
  }

  ApiHandle OpenView() const {
    return ApiHandle(KoOpenExtended(session_, nullptr, KO_TYPE_DIRECTORY, nullptr));
  }

  const ApiSession session_ = office_.Administrator();
  // Has to stay below session_, since members are initialized in the order of their declaration.
  const ApiHandle directory_ = session_.Open(KO_TYPE_DIRECTORY);
};

// Moves the list to what it finds, and the name is then read from that current item. An answer of
// 0 means that there was nothing to stand on.
std::string NameAt(const ApiHandle& list, uint32_t position) {
  return KoLocate(list, position) != 0 ? list.Text(KO_ATTR_NAME) : "none";
}

TEST_F(ListCallsTest, EndOfAWalkLeavesALastErrorThatIsReadOnce) {
  const uint32_t last = KoLast(directory_);
  EXPECT_EQ(KoGetLastError(directory_), KO_OK);
  // Running off the end answers 0 but leaves the list on its last item. That is why KoPrev below
  // reaches "Nolan, Ned", the last but one, and not "Young, Cat" again.
  EXPECT_EQ(KoNext(directory_), 0U);
  EXPECT_EQ(KoCurrent(directory_), last);
  EXPECT_EQ(KoGetLastError(directory_), KO_ERR_FAILED);
  EXPECT_EQ(KoGetLastError(directory_), KO_OK);
  EXPECT_NE(KoPrev(directory_), 0U);
  EXPECT_EQ(directory_.Text(KO_ATTR_NAME), "Nolan, Ned");
}

TEST_F(ListCallsTest, AnAttributeThatAHandleLacksLeavesZeroWhereTheCallerLooks) {
  constexpr uint32_t kUntyped = 0x30000704;
  // The id asked about goes in and its type would come out in the same variable. On failure it
  // must not keep the id, which a caller could take for an answer.
  uint32_t about = kUntyped;
  EXPECT_EQ(KoGetAttribute(directory_, KO_ATTR_VALUE_TYPE, &about), KO_ERR_UNKNOWN_ATTRIBUTE);
  EXPECT_EQ(about, 0U);
  for (const uint32_t id : {kUntyped, KO_ATTR_SUBJECT}) {
    SCOPED_TRACE(id);
    uint32_t size = 99;
    EXPECT_EQ(KoGetAttrSize(directory_, id, &size), KO_ERR_UNKNOWN_ATTRIBUTE);
    EXPECT_EQ(size, 0U);
  }
}

TEST_F(ListCallsTest, RefreshShowsWhatOthersHaveAdded) {
  // Four users and the post office itself.
  EXPECT_EQ(KoCount(directory_), 5U);
  office_.AddUser("Baker, Bo");
  EXPECT_EQ(KoRefresh(directory_), 1);
  EXPECT_EQ(KoCount(directory_), 6U);
  EXPECT_EQ(KoRefreshNow(session_.Open(KO_TYPE_BARE_LIST)), 0);
}

TEST_F(ListCallsTest, LocateInADirectoryGoesByTheAlphabet) {
  // Both kinds are let through, so that this list holds the same five entries as the other two. A
  // zero ends the array.
  const uint32_t narrow[] = {KO_FILTER_NARROW_ORDER, KO_KIND_USER, KO_KIND_POST_OFFICE, 0};
  const ApiHandle by_narrow_name(
      KoOpenFiltered(session_, nullptr, KO_TYPE_FILTERED_DIRECTORY, narrow));
  const ApiHandle plain_view = OpenView();
  for (const ApiHandle* list : {&directory_, &by_narrow_name, &plain_view}) {
    // Five entries: the keys are "", "FE", "KK", "PQ" and "UW".
    EXPECT_EQ(NameAt(*list, 0), "Adams, Al");
    // The list goes to the first entry at or after the key. For position 1 that is "FE", which
    // passes over "Central" and finds "Miller, Mo". Position 2 with "KK" finds the same entry, and
    // "PQ" for position 3 skips "Nolan, Ned".
    EXPECT_EQ(NameAt(*list, 1), "Miller, Mo");
    EXPECT_EQ(NameAt(*list, 2), "Miller, Mo");
    EXPECT_EQ(NameAt(*list, 3), "Young, Cat");
    // Cut to 16 or to 32 bits, these would land near the start.
    EXPECT_EQ(NameAt(*list, 449), NameAt(*list, 5));
    EXPECT_EQ(NameAt(*list, 5'875'469), NameAt(*list, 5));
    // "Miller, Mo" is what positions 1 and 2 give. If position 5 gave it too, the two comparisons
    // above couldn't tell a cut number from a whole one.
    EXPECT_NE(NameAt(*list, 5), "Miller, Mo");
  }
}

TEST_F(ListCallsTest, LocateInOtherListsCountsOff) {
  const ApiHandle folders = session_.Open(KO_TYPE_FOLDERS);
  EXPECT_EQ(NameAt(folders, 0), "none");
  const std::vector<std::string> names{"A", "B", "C", "D", "E"};
  for (const std::string& name : names) ASSERT_EQ(KoCreate(folders, name.c_str()), KO_OK);
  for (uint32_t position = 0; position < 8; ++position) {
    // Positions count from 0 and stop at the last item, so 4, 5, 6 and 7 all give "E".
    EXPECT_EQ(NameAt(folders, position), names[std::min(position, 4U)]);
  }
}

TEST_F(ListCallsTest, ViewSortsFiltersAndKeepsItsRowsInStep) {
  const ApiHandle view = OpenView();
  EXPECT_EQ(view.Number(KO_ATTR_OBJECT_TYPE), KO_OBJECT_DIRECTORY);
  EXPECT_EQ(KoType(view), KO_TYPE_DIRECTORY);
  const uint32_t columns[] = {KO_ATTR_ENTRY_KIND, 0};
  const uint32_t no_column[] = {KO_PROPERTY_LOCKOUT_LIMIT, 0};
  const KoSortField by_name{KO_ATTR_NAME, KO_SORT_DESCENDING};
  uint32_t wanted_kind = KO_KIND_USER;
  ASSERT_EQ(KoSetColumns(view, columns), KO_OK);
  EXPECT_LT(KoAddColumns(view, no_column), KO_OK);
  ASSERT_EQ(KoSetSortFields(view, &by_name, 1), KO_OK);
  // A plain function pointer can't capture, so the wanted kind travels through the second
  // argument. The view keeps that pointer, and wanted_kind must live until the function is taken
  // away again. The handle passed in stands on the row to be judged.
  const KoCriteriaFunc is_of_kind = [](KoHandle list, void* wanted) -> uint32_t {
    uint32_t kind = 0;
    KoGetAttribute(list, KO_ATTR_ENTRY_KIND, &kind);
    return kind == *static_cast<uint32_t*>(wanted);
  };
  ASSERT_EQ(KoSetCriteriaFunc(view, is_of_kind, &wanted_kind), KO_OK);
  EXPECT_THAT(view.Names(), ElementsAre("Young, Cat", "Nolan, Ned", "Miller, Mo", "Adams, Al"));
  // With its own sort order the view counts rows: 0 is "Young, Cat" and 1 is "Nolan, Ned", where
  // the alphabet would have given "Miller, Mo".
  EXPECT_EQ(NameAt(view, 1), "Nolan, Ned");

  ASSERT_EQ(KoDirCreate(view, "Olsen, Oz", KO_LETTER_USER, nullptr, nullptr, nullptr), KO_OK);
  EXPECT_EQ(view.Text(KO_ATTR_NAME), "Olsen, Oz");
  const uint32_t added[] = {office_.AddUser("Baker, Bo"), 0};
  const uint32_t dropped[] = {view.GoTo("Nolan, Ned"), 0};
  // Syncing changes the rows of the view and not the directory. The added entry lands at its
  // sorted place, between "Miller, Mo" and "Adams, Al".
  EXPECT_EQ(KoSyncRow(view, added, KO_SYNC_ADD), KO_OK);
  EXPECT_EQ(KoSyncRow(view, dropped, KO_SYNC_DROP), KO_OK);
  EXPECT_THAT(view.Names(),
              ElementsAre("Young, Cat", "Olsen, Oz", "Miller, Mo", "Baker, Bo", "Adams, Al"));

  EXPECT_EQ(KoSetCriteriaFunc(view, nullptr, nullptr), KO_OK);
  EXPECT_EQ(KoSetSortFields(view, nullptr, 0), KO_OK);
  // The first four users, the two added since and the post office. The dropped row is back,
  // because its entry was never deleted.
  EXPECT_EQ(KoCount(view), 7U);
  ASSERT_EQ(KoDirCreate(view, "Zorn, Zoe", KO_LETTER_USER, nullptr, nullptr, nullptr), KO_OK);
  EXPECT_EQ(KoCurrent(view), view.Number(KO_ATTR_CURRENT_ITEM));
}

using MoveCallTest = MailTest;

TEST_F(MoveCallTest, UnlikePairsMoveNothingAndDeleteNothing) {
  ASSERT_EQ(SendMail(bob_, {.subject = "Keep me", .to = {kAnn}}), KO_OK);
  const ApiHandle inbox = OpenInbox(ann_);
  const ApiHandle folders = ann_.Open(KO_TYPE_FOLDERS);
  ASSERT_EQ(KoCreate(folders, "Keep me too"), KO_OK);
  const ApiHandle message = ann_.Open(KO_TYPE_MESSAGES);
  const ApiHandle recipients = ann_.Open(KO_TYPE_RECIPIENTS, message);
  const ApiSession administrator = office_.Administrator();
  const ApiHandle entry = administrator.OpenAt(KO_TYPE_DIRECTORY, kCat);

  // The target comes first and the source second. A move adds to the one and then deletes from the
  // other, so a refused add must not be followed by the delete.
  EXPECT_EQ(KoMove(folders, inbox, 0, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoMove(inbox, folders, 0, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoMove(inbox, entry, 0, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoMove(recipients, folders, KO_RECIPIENT_FOLDER, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoMove(ann_.Open(KO_TYPE_BARE_LIST), entry, 0, nullptr), KO_ERR_NOT_PERMITTED);
  // These would take the add, but not the item.
  ASSERT_EQ(Address(ann_, message, kBob), KO_OK);
  // Puts the list on Bob, under whom the locations are opened next.
  ASSERT_NE(KoFirst(recipients), 0U);
  EXPECT_EQ(KoMove(ann_.Open(KO_TYPE_LOCATIONS, recipients), entry, KO_ATTR_LOCATION, nullptr),
            KO_ERR_FAILED);
  EXPECT_EQ(KoMove(administrator.Open(KO_TYPE_ENTRY_TEXT, entry), entry, 0, "line"), KO_ERR_FAILED);
  EXPECT_EQ(KoMove(entry, recipients, KO_RECIPIENT_TO, nullptr), KO_ERR_FAILED);
  EXPECT_THAT(recipients.Names(), ElementsAre("Bob Jones"));
  EXPECT_THAT(InboxSubjects(ann_), ElementsAre("Keep me"));
  EXPECT_THAT(folders.Names(), ElementsAre("Keep me too"));
  EXPECT_EQ(KoCount(entry), 4U);
}

TEST_F(MoveCallTest, OtherItemsAreAddedAndThenDeleted) {
  const ApiHandle from = Compose(ann_, {.subject = "From", .items = {{"Note", "Moved along"}}});
  const ApiHandle to = Compose(ann_, {.subject = "To"});
  EXPECT_EQ(KoMove(ann_.Open(KO_TYPE_ITEMS, to), ann_.Open(KO_TYPE_ITEMS, from), 0, nullptr),
            KO_OK);
  EXPECT_THAT(ReadItems(ann_, to), ElementsAre(testing::Field(&MailItem::content, "Moved along")));
  EXPECT_THAT(ReadItems(ann_, from), testing::IsEmpty());
}

}  // namespace
}  // namespace ko::test

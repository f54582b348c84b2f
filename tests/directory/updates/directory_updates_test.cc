/*
 * Changes the directory through the API and compares the text of the update messages that then
 * stand on the updates board. A test makes its changes mostly through the fixture's one directory
 * handle, then looks at the posts that came since its last look. Updates go out on request, at
 * logout, when a change fills the queue, or ahead of the announcement of a board's end. The
 * helpers share a position in the directory and a count of posts already seen, so the order of
 * calls within a test matters.
 */
#include <string>
#include <vector>

#include "postoffice/bodies/text_space.h"
#include "store/io/trouble_log.h"
#include "store/pages/page_layout.h"
#include "support/filing_fixture.h"
#include "support/post_office_fixture.h"
#include "support/status_matchers.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

const std::string kUpdatesBoard = "##Directory Updates";

class DirectoryUpdatesTest : public ApiTest {
 protected:
  // Both settings are on before a test makes its first change. administrator_ can be used here
  // because members are initialised before this body runs.
  DirectoryUpdatesTest() {
    for (const uint32_t setting : {KO_ATTR_AUTOMATIC_UPDATES, KO_ATTR_SEND_UPDATES}) {
      RequireOk(administrator_.Set(setting, 1U));
    }
  }

  // Leaves directory_ on the new entry, and callers rely on that when they set its flags or add it
  // to a board straight afterwards. Without a location the update text gives Central as the
  // address.
  KoError Add(const std::string& name, char letter, const char* location = nullptr) {
    return KoDirCreate(directory_, name.c_str(), static_cast<uint16_t>(letter), nullptr, location,
                       kUserPassword.c_str());
  }
  // Moves the shared handle and returns that same handle, not a copy. Later calls on directory_
  // act on this entry until the next move, and two results held together would both stand on the
  // second name.
  const ApiHandle& At(const std::string& name) {
    directory_.GoTo(name);
    return directory_;
  }

  // The texts of the update messages that have come since the last call.
  std::vector<std::string> NewUpdates() {
    const ApiSession reader = office_.Administrator();
    std::vector<std::string> texts;
    for (const ReceivedMail& mail : ReadAllMail(reader, OpenBoardPosts(reader, kUpdatesBoard))) {
      texts.push_back(mail.items.at(0).content);
    }
    // The exchange stores the new total and yields the old one, which is how many texts to drop
    // from the front. With seen_ at 1 and three posts on the board, one is erased, two are
    // returned and seen_ becomes 3. This needs a board whose posts are only added to, oldest
    // first.
    texts.erase(texts.begin(), texts.begin() + std::exchange(seen_, std::ssize(texts)));
    return texts;
  }
  // Returns whatever came since the last look, so a message that went out by itself before this
  // call is included.
  std::vector<std::string> Sent() {
    EXPECT_EQ(KoADESendUpdates(administrator_, 1), KO_OK);
    return NewUpdates();
  }

  // Must be declared before directory_, which is opened from it.
  ApiSession administrator_ = office_.Administrator();
  ApiHandle directory_ = administrator_.Open(KO_TYPE_DIRECTORY);
  std::ptrdiff_t seen_ = 0;
};

TEST_F(DirectoryUpdatesTest, EachKindOfChangeHasItsText) {
  RequireOk(Add("Branch", 'P'));
  RequireOk(Add("Smith, Ann", 'L'));
  // The line break comes out as two spaces, so the comment stays on its Cmts line and its "Locn:
  // DL" does not start a line of its own.
  RequireOk(At("Smith, Ann").Set(KO_ATTR_COMMENTS, "Sales\r\nLocn: DL"));
  RequireOk(Add("Far, Fay", 'r', "Branch desk 4"));
  RequireOk(Add("Annie", 'A', "Smith, Ann"));
  // Four additions and a change of comment count as one queued update, and they go out as one
  // message with a record for each entry.
  EXPECT_EQ(administrator_.Number(KO_ATTR_UPDATES_QUEUED), 1U);
  EXPECT_THAT(Sent(), ElementsAre("Name: Branch\r\nLocn: P\r\nAddr: Central\r\nCmts: \r\n"
                                  "Name: Smith, Ann\r\nLocn: L\r\nAddr: Central\r\n"
                                  "Cmts: Sales  Locn: DL\r\n"
                                  "Name: Far, Fay\r\nLocn: R\r\nAddr: Branch desk 4\r\nCmts: \r\n"
                                  "Name: Annie\r\nLocn: A\r\nAddr: \"Smith, Ann\"\r\nCmts: \r\n"));
  EXPECT_EQ(administrator_.Number(KO_ATTR_UPDATES_QUEUED), 0U);

  RequireOk(At("Far, Fay").Set(KO_ATTR_NAME, "Near, Fay"));
  // directory_ still stands on the entry just renamed. The record joins the first old name to the
  // last new one, so "Near, Fay" appears nowhere.
  RequireOk(directory_.Set(KO_ATTR_NAME, "Close, Fay"));
  // The text gives this name as the hexadecimal bytes of its UTF-16 units, low byte first, with a
  // closing zero: F is 4600 and the accented letter is E900.
  RequireOk(directory_.Set(KO_ATTR_UNICODE_NAME, u"F, \u00e9"));
  EXPECT_THAT(Sent(),
              ElementsAre("Name: Far, Fay\r\nChng: Close, Fay\r\nLocn: R\r\nAddr: Branch desk 4\r\n"
                          "Cmts: \r\nUName: 0x46002C002000E9000000\r\nUAltName: \r\nUCmts: \r\n"));

  RequireOk(KoDirChangeAddress(At("Annie"), "Branch", 0));
  EXPECT_THAT(Sent(), ElementsAre("Name: Annie\r\nLocn: L\r\nAddr: Branch\r\nCmts: \r\n"));

  RequireOk(At("Smith, Ann").Set(KO_ATTR_COMMENTS, "Leaving"));
  // The handle is still on "Smith, Ann". Her new comment and her deletion fall into one batch, of
  // which only the deletion is left, with D before the letter and no comment.
  RequireOk(KoDestroy(directory_));
  RequireOk(KoDestroy(At("Branch")));
  EXPECT_THAT(Sent(), ElementsAre("Name: Smith, Ann\r\nLocn: DL\r\nAddr: Central\r\nCmts: \r\n"
                                  "Name: Branch\r\nLocn: DP\r\nAddr: Central\r\nCmts: \r\n"));
}

TEST_F(DirectoryUpdatesTest, UserWhoKeepsEntriesSendsThemAsTheAdministratorWhenHeLogsOut) {
  office_.AddUser("Smith, Ann");
  const ApiHandle rights = administrator_.Open(KO_TYPE_RIGHTS_LINKS);
  RequireOk(KoAdd(rights, administrator_.OpenAt(KO_TYPE_DIRECTORY, "Smith, Ann"), 0, nullptr));
  RequireOk(rights.Set(KO_ATTR_RIGHTS, KO_RIGHT_ENTRIES));
  // Moves seen_ past anything posted so far, so that the later look shows only what Ann's session
  // sent.
  NewUpdates();
  {
    // The session ends with this block, and nothing in it asks for a send: the update has to come
    // from the logout.
    const ApiSession ann = office_.LogIn("Smith, Ann");
    RequireOk(KoDirCreate(ann.Open(KO_TYPE_DIRECTORY), "Jones, Bob", 'L', "", "", ""));
    EXPECT_EQ(KoADESendBBDelete(ann, ann.Open(KO_TYPE_BOARDS), 1), KO_ERR_NOT_PERMITTED);
  }
  EXPECT_THAT(NewUpdates(), ElementsAre(StartsWith("Name: Jones, Bob\r\n")));

  const ApiHandle update = OpenBoardPosts(administrator_, kUpdatesBoard);
  KoLast(update);
  EXPECT_EQ(update.Text(KO_ATTR_SENDER), "Administrator");
  EXPECT_EQ(update.Text(KO_ATTR_LOCATION), "Central");
  EXPECT_EQ(update.Text(KO_ATTR_SUBJECT), "Automatic Directory Update");
  EXPECT_THAT(RecipientNames(update, KO_RECIPIENT_BOARD), ElementsAre(kUpdatesBoard));
  EXPECT_THAT(ReadItems(administrator_, update).at(0).title, StartsWith("QVZUPDAT "));
}

TEST_F(DirectoryUpdatesTest, NothingIsSentOfWhatIsDroppedOrNotReplicated) {
  RequireOk(Add("Branch", 'P'));
  uint32_t flags = 0x10;
  const uint16_t own_flags = 0;
  // Acts on Branch, where Add left the handle. Neither Branch, whose addition came before the
  // flags, nor the entry then added under it shows up in what is sent.
  RequireOk(KoDirSetPropFlags(directory_, &flags, &own_flags));
  RequireOk(Add("Far, Fay", 'r', "Branch"));
  const ApiHandle lists = administrator_.Open(KO_TYPE_PUBLIC_LISTS);
  RequireOk(KoCreate(lists, "Staff"));
  RequireOk(lists.Set(KO_ATTR_COMMENTS, "All"));
  EXPECT_THAT(Sent(), IsEmpty());

  RequireOk(Add("Smith, Ann", 'L'));
  // With 0 the call answers KO_OK but posts nothing and drops the queue, so the send that follows
  // finds nothing either.
  EXPECT_EQ(KoADESendUpdates(administrator_, 0), KO_OK);
  EXPECT_THAT(Sent(), IsEmpty());

  // The list's creation and comment above brought no update; with this setting on, its deletion
  // does.
  RequireOk(administrator_.Set(KO_ATTR_SEND_BOARD_UPDATES, 1U));
  RequireOk(KoDestroy(lists));
  EXPECT_THAT(Sent(), ElementsAre("Name: #Staff\r\nLocn: DM\r\nAddr: Central\r\nCmts: \r\n"));
}

TEST_F(DirectoryUpdatesTest, RenameThatFillsTheQueueIsSentAsItCameOut) {
  RequireOk(Add("Branch", 'P'));
  const auto long_name = [](int number) { return std::string(120, 'n') + std::to_string(number); };
  for (int i = 0; i < 70; ++i) RequireOk(Add(long_name(i), 'r', "Branch"));
  // Empties the queue of the additions and marks their messages as seen, so that only renames
  // count from here.
  Sent();

  int renamed = 0;
  // Stops at the rename that leaves the queue empty, before the counter moves on, so renamed is
  // the number of that very rename. If none does so, renamed ends at 70 and the check below fails,
  // as no entry was given the name Short70.
  do {
    RequireOk(At(long_name(renamed)).Set(KO_ATTR_NAME, "Short" + std::to_string(renamed)));
  } while (administrator_.Number(KO_ATTR_UPDATES_QUEUED) != 0 && ++renamed < 70);
  EXPECT_THAT(NewUpdates(),
              ElementsAre(testing::HasSubstr("Chng: Short" + std::to_string(renamed) + "\r\n")));
}

TEST_F(DirectoryUpdatesTest, AChangeStandsAndKeepsItsUpdatesWhenTheyCannotBeSent) {
  RequireOk(Add("Branch", 'P'));
  const auto long_name = [](int number) { return std::string(120, 'n') + std::to_string(number); };
  for (int i = 0; i < 70; ++i) RequireOk(Add(long_name(i), 'r', "Branch"));
  Sent();

  // No update message can be stored while another client holds all the text space.
  const auto other_client = OpenQuietly(office_.path());
  std::vector<TextRange> all_space;
  // Takes as many ranges of each size as there are, then halves the size, until not even the
  // smallest size tried can be had. The refused allocation is what ends the inner loop.
  for (uint32_t size = kLogicalSpaceSize; size >= kPageSize; size /= 2) {
    for (auto range = AllocateTextSpace(*other_client, size, RangeUse::kOther); range.ok();
         range = AllocateTextSpace(*other_client, size, RangeUse::kOther)) {
      all_space.push_back(*range);
    }
  }
  for (int i = 0; i < 70; ++i) {
    ASSERT_EQ(At(long_name(i)).Set(KO_ATTR_NAME, "Short" + std::to_string(i)), KO_OK) << i;
  }
  EXPECT_EQ(Add("Smith, Ann", 'L'), KO_OK);
  // The duplicate answer shows that the first addition stands in the directory although its update
  // could not be posted.
  EXPECT_EQ(Add("Smith, Ann", 'L'), KO_ERR_DUPLICATE);
  // The space has to be given back before Sent, which needs it to store the messages.
  for (const TextRange& range : all_space) {
    ASSERT_OK(FreeTextSpace(*other_client, kMessageTextFile, range, RangeUse::kOther));
  }
  EXPECT_GT(administrator_.Number(KO_ATTR_UPDATES_QUEUED), 0U);
  EXPECT_THAT(office_.Read(kTroubleLogName), testing::HasSubstr("/S=Warn"));

  // The kept updates may be spread over several messages, so their texts are joined before the
  // search.
  std::string sent;
  for (const std::string& text : Sent()) sent += text;
  for (int i = 0; i < 70; ++i) {
    // The line end in the pattern keeps Short1 from being found in Short10.
    EXPECT_THAT(sent, testing::HasSubstr("Chng: Short" + std::to_string(i) + "\r\n")) << i;
  }
  EXPECT_THAT(sent, testing::HasSubstr("Name: Smith, Ann\r\n"));
}

TEST_F(DirectoryUpdatesTest, BoardsEndIsAnnouncedToItsMembersInBatchesAfterWhatWasQueued) {
  RequireOk(administrator_.Set(KO_ATTR_SEND_BOARD_UPDATES, 1U));
  const ApiHandle board = administrator_.Open(KO_TYPE_BOARDS);
  RequireOk(KoCreate(board, "News"));
  const ApiHandle members = administrator_.Open(KO_TYPE_MEMBERS, board);
  RequireOk(Add("Hub", 'P'));
  // Makes 24 post offices, Town10 to Town33, and adds each one to the board through the handle
  // that Add left on it.
  for (int i = 10; i < 34; ++i) {
    RequireOk(Add("Town" + std::to_string(i), 'p', "Hub"));
    RequireOk(KoAdd(members, directory_, KO_MEMBER_ASSIGNED, nullptr));
  }

  EXPECT_EQ(
      KoADESendBBDelete(administrator_, administrator_.OpenAt(KO_TYPE_BOARDS, kUpdatesBoard), 1),
      KO_ERR_NOT_PERMITTED);
  ASSERT_EQ(KoADESendBBDelete(administrator_, board, 1), KO_OK);
  const std::string end = "Name: #News\r\nLocn: DB\r\nAddr: Central\r\nCmts: \r\n";
  // The queued additions come first, then the same announcement twice, once for each batch of
  // addressees.
  EXPECT_THAT(NewUpdates(), ElementsAre(StartsWith("Name: Hub"), end, end));
  const ApiHandle updates = OpenBoardPosts(administrator_, kUpdatesBoard);
  const auto named = [&] { return RecipientNames(updates, KO_RECIPIENT_TO_MARKED); };
  // The queued update names nobody here, and the 25 addressees of the announcement are split into
  // 20 and 5.
  EXPECT_THAT(updates.Collect(named),
              ElementsAre(IsEmpty(), std::vector<std::string>(20, "Administrator"), SizeIs(5)));
  EXPECT_THAT(InboxSubjects(office_.LogIn("Hub")), IsEmpty());

  // The announcement did not delete the board. Deleting it now must not announce its end a second
  // time.
  RequireOk(KoDestroy(board));
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(DirectoryUpdatesTest, ABoardOfAnotherPostOfficeIsNotAnnouncedHere) {
  RequireOk(administrator_.Set(KO_ATTR_SEND_BOARD_UPDATES, 1U));
  const ApiHandle boards = administrator_.Open(KO_TYPE_BOARDS);
  RequireOk(KoCreate(boards, "News"));
  RequireOk(Add("Hub", 'P'));
  RequireOk(
      KoAdd(administrator_.Open(KO_TYPE_MEMBERS, boards), directory_, KO_MEMBER_ASSIGNED, nullptr));
  Sent();

  // Its first board has the id that News has here.
  const ApiPostOffice branch("Branch");
  const ApiSession elsewhere = branch.Administrator();
  RequireOk(KoCreate(elsewhere.Open(KO_TYPE_BOARDS), "News"));
  // The session belongs to this post office and the board to the other. Going by the id alone, the
  // call would find the local News, which has Hub as a member, and announce the wrong board.
  EXPECT_EQ(KoADESendBBDelete(administrator_, elsewhere.OpenAt(KO_TYPE_BOARDS, "#News"), 1),
            KO_ERR_FAILED);
  EXPECT_THAT(NewUpdates(), IsEmpty());
}

TEST_F(DirectoryUpdatesTest, FailedSendIsReportedAndTheDirectoryKeepsItsChange) {
  AllowLeftovers();
  const Fault no_text = {.operation = FileOperation::kWrite, .file = "qvpoms", .times = kLasting};
  RequireOk(Add("Smith, Ann", 'L'));
  // The second session has a change of its own, so that its logout also has something to send.
  const ApiSession second = office_.Administrator();
  RequireOk(KoDirCreate(second.Open(KO_TYPE_DIRECTORY), "Jones, Bob", 'L', "", "", ""));

  faults_.Inject(no_text);
  EXPECT_LT(KoADESendUpdates(administrator_, 1), KO_OK);
  // The logout itself succeeds and ends the login. That its send failed can be learned only from
  // the last error.
  EXPECT_EQ(KoLogoutSession(second), KO_OK);
  EXPECT_LT(KoGetLastError(second), KO_OK);
  EXPECT_EQ(KoLoginType(second), KO_LOGIN_NONE);
  faults_.Reset();
  EXPECT_THAT(NewUpdates(), IsEmpty());
  // The two additions and one entry that was there before.
  EXPECT_THAT(office_.Guest().Open(KO_TYPE_DIRECTORY).Names(), SizeIs(3));
}

}  // namespace
}  // namespace ko::test

/*
 * Exercises the lists of boards that a session can open: the post office's boards, the offered
 * ones, and the combined list that merges the first with the offers a user has taken. Taking an
 * offer adds a listing for one user, and destroying it in the combined list removes only that
 * listing. Sessions are refreshed before they look for boards that another session has made. What
 * a list shows and permits depends on the login under which it was opened.
 */
#include "directory/links/link_changes.h"
#include "support/directory_fixture.h"
#include "support/require_step.h"
#include "support/session_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;

class BoardListsTest : public DirectoryTest {
 protected:
  // Lists an offered board for the user.
  static void Join(const ApiSession& user, const std::string& board) {
    KoRefresh(user);
    const ApiHandle mine = user.Open(KO_TYPE_COMBINED_BOARDS);
    RequireOk(KoAdd(mine, user.OpenAt(KO_TYPE_OFFERED_BOARDS, board), 0, nullptr));
    // KoAdd leaves the list standing on the board just added.
    EXPECT_EQ(mine.Text(KO_ATTR_NAME), board);
  }

  // Gives the user a visible listing of any board.
  void Enrol(const std::string& user, const std::string& board) const {
    // This goes straight to the directory file, past KoAdd, which refuses a board that is not on
    // offer. So a user can get a listing for a board that he sees anyway.
    const Link listing = {LinkKind::kBoardListing, all_.GoTo(board), all_.GoTo(user)};
    RequireStep(
        ChangeDirectory(*OpenSession(office_.path()), kDirectoryFile, [&](DirectoryChange& change) {
          return AddLink(change, listing, {.flags = kVisibleLinkFlag}).status();
        }));
  }

  static ApiHandle BoardsOf(const ApiSession& session, uint32_t type = KO_TYPE_COMBINED_BOARDS) {
    KoRefresh(session);
    return session.Open(type);
  }

  ApiSession ann_ = UserWith("Ann", 0);
};

TEST_F(BoardListsTest, BoardsAreCreatedListedRenamedAndDeleted) {
  const ApiSession keeper = UserWith("Keeper", KO_RIGHT_BOARDS);
  const ApiHandle boards = keeper.Open(KO_TYPE_BOARDS);
  ASSERT_EQ(KoCreate(boards, "#News"), KO_OK);
  // A board may start without a name. It stays current while "news" is refused, since neither case
  // nor the leading # makes a name different, and then becomes #Jobs.
  ASSERT_EQ(KoCreate(boards, nullptr), KO_OK);
  EXPECT_EQ(boards.Set(KO_ATTR_NAME, "news"), KO_ERR_DUPLICATE);
  ASSERT_EQ(boards.Set(KO_ATTR_NAME, "#Jobs"), KO_OK);
  ASSERT_EQ(boards.Set(KO_ATTR_COMMENTS, "Vacancies"), KO_OK);
  EXPECT_EQ(KoCreate(boards, "JOBS"), KO_ERR_DUPLICATE);
  EXPECT_THAT(boards.Names(), ElementsAre("##Directory Updates", "#Jobs", "#News"));
  EXPECT_THAT(boards.Numbers(KO_ATTR_PERMITTED_CHANGES), ElementsAre(1, 7, 7));

  const ApiHandle seen = BoardsOf(ann_, KO_TYPE_BOARDS);
  EXPECT_THAT(seen.Names(), ElementsAre("#Jobs", "#News"));
  EXPECT_EQ(seen.Find("Jobs"), seen.GoTo("#Jobs"));
  EXPECT_EQ(seen.Text(KO_ATTR_COMMENTS), "Vacancies");
  EXPECT_EQ(seen.Text(KO_ATTR_LOCATION_NAME), "Central");
  EXPECT_EQ(seen.Set(KO_ATTR_NAME, "Mine"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoDestroy(seen), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoCreate(BoardsOf(ann_, KO_TYPE_OFFERED_BOARDS), "Mine"), KO_ERR_NOT_PERMITTED);

  // The first board is ##Directory Updates, which even the keeper cannot delete.
  KoFirst(boards);
  EXPECT_EQ(KoDestroy(boards), KO_ERR_NOT_PERMITTED);
  KoNext(boards);
  ASSERT_EQ(KoDestroy(boards), KO_OK);
  // The list still stands where the deleted board was: reading fails, but KoNext moves on to
  // #News.
  EXPECT_EQ(boards.TryGet(KO_ATTR_NAME), KO_ERR_FAILED);
  KoNext(boards);
  EXPECT_EQ(boards.Text(KO_ATTR_NAME), "#News");
  KoRefresh(all_);
  EXPECT_EQ(all_.Find("#Jobs"), 0U);
}

TEST_F(BoardListsTest, TheTwoBitsOfABoardAreSetThroughTheDirectoryToo) {
  Make("#News", KO_CREATE_BOARD);
  const ApiHandle board = administrator_.OpenAt(KO_TYPE_BOARDS, "#News");
  // Make leaves all_ on the new board, so both handles address the same entry.
  EXPECT_EQ(board.Number(KO_ATTR_CURRENT_ITEM), KoCurrent(all_));
  for (const uint32_t bit : {KO_ATTR_BOARD_MARK, KO_ATTR_BOARD_PROPERTY}) {
    EXPECT_EQ(board.Number(bit), 0U);
    // The 2 is kept as a set bit and reads back as 1, through the other handle and without a
    // refresh.
    ASSERT_EQ(all_.Set(bit, 2U), KO_OK);
    EXPECT_EQ(board.Number(bit), 1U);
    ASSERT_EQ(board.Set(bit, 0U), KO_OK);
    EXPECT_EQ(all_.Number(bit), 0U);
  }
}

TEST_F(BoardListsTest, AnIdThatTheUserMayNotSeeOpensNoBoard) {
  const ApiSession bob = UserWith("Bob", 0);
  const uint32_t delegate_link = [&] {
    const ApiHandle links = bob.Open(KO_TYPE_USER_LINKS);
    RequireOk(KoAdd(links, bob.OpenAt(KO_TYPE_DIRECTORY, "Ann"), 0, nullptr));
    return KoCurrent(links);
  }();
  const uint32_t entry = Make("#Chess", KO_CREATE_OFFERED_BOARD);
  Join(bob, "#Chess");
  const uint32_t of_bob = BoardsOf(bob).GoTo("#Chess");
  const uint32_t of_updates = KoCurrent(administrator_.Open(KO_TYPE_BOARDS));

  const ApiHandle boards = BoardsOf(ann_, KO_TYPE_BOARDS);
  // A link of Bob's, a directory entry, Bob's own listing and the updates board: each id exists,
  // but none is a board that Ann may reach through her list.
  for (const uint32_t id : {delegate_link, entry, of_bob, of_updates}) {
    boards.GoTo(id);
    EXPECT_EQ(boards.TryGet(KO_ATTR_MAILBOX), KO_ERR_FAILED) << id;
    EXPECT_EQ(ann_.TryOpen(KO_TYPE_MESSAGES, boards).get(), nullptr) << id;
    EXPECT_EQ(KoDestroy(boards), KO_ERR_FAILED) << id;
    EXPECT_EQ(KoAdd(BoardsOf(ann_), boards, 0, nullptr), KO_ERR_FAILED) << id;
  }
  // The same id works for Bob, so it is the user and not the id that made the calls above fail.
  const ApiHandle by_id(KoOpenFromID(bob, of_bob, KO_OBJECT_COMBINED_BOARDS, 0));
  EXPECT_EQ(by_id.Text(KO_ATTR_NAME), "#Chess");
}

// What a list shows is chosen for the login under which it was opened.
TEST_F(BoardListsTest, AListOfBoardsDoesNotOutliveItsLogin) {
  const ApiSession session = office_.Administrator();
  const ApiHandle boards = session.Open(KO_TYPE_BOARDS);
  const ApiHandle combined = session.Open(KO_TYPE_COMBINED_BOARDS);
  ASSERT_EQ(KoFirst(boards), KoCurrent(administrator_.Open(KO_TYPE_BOARDS)));
  ASSERT_EQ(boards.Text(KO_ATTR_NAME), "##Directory Updates");
  ASSERT_EQ(KoLogoutSession(session), KO_OK);
  ASSERT_EQ(KoLoginSession(session, "Ann", kUserPassword.c_str()), KO_OK);

  const ApiHandle message = Compose(session, {.subject = "Not an update"});
  EXPECT_EQ(KoAdd(session.Open(KO_TYPE_RECIPIENTS, message), boards, KO_RECIPIENT_BOARD, nullptr),
            KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoGetAttribute(boards, KO_ATTR_NAME, std::string(80, '\0').data()),
            KO_ERR_NOT_PERMITTED);
  for (const ApiHandle* kept : {&boards, &combined}) {
    // The 0 alone does not say why there is no board; the last error names the refusal.
    EXPECT_EQ(KoFirst(*kept), 0U);
    EXPECT_EQ(KoGetLastError(*kept), KO_ERR_NOT_PERMITTED);
  }
  // The refused KoAdd has left the message without a recipient.
  EXPECT_EQ(KoSend(message), KO_ERR_NO_RECIPIENT);
  EXPECT_THAT(session.Open(KO_TYPE_BOARDS).Names(), testing::IsEmpty());
}

TEST_F(BoardListsTest, AUserTakesAnOfferAndGivesItUpAgain) {
  Make("#News", KO_CREATE_BOARD);
  const ApiHandle on_offer = administrator_.Open(KO_TYPE_OFFERED_BOARDS);
  ASSERT_EQ(KoCreate(on_offer, "Chess"), KO_OK);
  const ApiHandle offers = BoardsOf(ann_, KO_TYPE_OFFERED_BOARDS);
  const ApiHandle mine = BoardsOf(ann_);
  EXPECT_EQ(offers.Number(KO_ATTR_OBJECT_TYPE), KO_OBJECT_OFFERED_BOARDS);
  EXPECT_EQ(offers.Number(KO_ATTR_BOARD_IN_VIEW), 0U);
  EXPECT_EQ(KoAdd(offers, offers, 0, nullptr), KO_ERR_FAILED);
  // #News belongs to the post office's list and is not on offer, so it cannot be taken.
  EXPECT_EQ(KoAdd(mine, BoardsOf(ann_, KO_TYPE_BOARDS), 0, nullptr), KO_ERR_NOT_PERMITTED);

  Join(ann_, "#Chess");
  EXPECT_EQ(offers.Number(KO_ATTR_BOARD_IN_VIEW), 1U);
  EXPECT_EQ(offers.Number(KO_ATTR_MEMBER_COUNT), 1U);
  // In name order: #Chess is listed for Ann herself, #News comes from the post office.
  EXPECT_THAT(mine.Numbers(KO_ATTR_BOARD_LISTED_FOR_USER), ElementsAre(1, 0));

  mine.GoTo("#Chess");
  ASSERT_EQ(KoDestroy(mine), KO_OK);
  EXPECT_THAT(mine.Names(), ElementsAre("#News"));
  EXPECT_THAT(offers.Names(), ElementsAre("#Chess"));
}

TEST_F(BoardListsTest, TheCombinedListMergesByNameFromWhereverItStands) {
  // These alternate with the offers below, so the merge has to change its source from name to
  // name. #dogs belongs between #Cats and #Eels, which holds only if case does not count.
  for (const char* name : {"#Birds", "#dogs", "#Eels"}) Make(name, KO_CREATE_BOARD);
  for (const char* name : {"#Ants", "#Cats", "#Fish"}) {
    Make(name, KO_CREATE_OFFERED_BOARD);
    Join(ann_, name);
  }
  // A board of the post office's list does not show a second time for its members.
  Enrol("Ann", "#Birds");
  Enrol("Ann", "#Eels");

  const NameList names = {"#Ants", "#Birds", "#Cats", "#dogs", "#Eels", "#Fish"};
  const ApiHandle boards = BoardsOf(ann_);
  EXPECT_EQ(boards.Names(), names);
  EXPECT_EQ(NamesBackwards(boards), names);
  EXPECT_EQ(KoCount(boards), names.size());
  const std::vector<uint32_t> ids = boards.Ids();
  // Each place is reached directly, by name or by id, before the step, so the neighbour found must
  // not depend on earlier steps. Past either end the result is 0.
  for (size_t i = 0; i < names.size(); ++i) {
    const uint32_t next = i + 1 < ids.size() ? ids[i + 1] : 0;
    boards.GoTo(names[i]);
    EXPECT_EQ(KoNext(boards), next) << names[i];
    boards.GoTo(ids[i]);
    EXPECT_EQ(KoPrev(boards), i > 0 ? ids[i - 1] : 0) << names[i];
  }
  EXPECT_EQ(KoMatch(boards, KO_ATTR_NAME, "#C", KO_MATCH_NEAREST), ids[2]);

  EXPECT_THAT(BoardsOf(office_.Guest()).Names(), ElementsAre("#Birds", "#dogs", "#Eels"));
  // The administrator has taken no offer but also sees ##Directory Updates, which makes 3 + 1.
  EXPECT_EQ(KoCount(BoardsOf(administrator_)), 4U);
}

TEST_F(BoardListsTest, PostsAreCountedForEachReader) {
  const ApiSession bob = UserWith("Bob", 0);
  Make("#News", KO_CREATE_BOARD);
  Make("#Jobs", KO_CREATE_BOARD);
  Make("#Chess", KO_CREATE_OFFERED_BOARD);
  Make("#Quiet", KO_CREATE_UNLISTED_BOARD);
  const ApiHandle boards = BoardsOf(bob, KO_TYPE_BOARDS);

  KoRefresh(ann_);
  const ApiHandle post = Compose(ann_, {.subject = "Post"});
  const ApiHandle recipients = ann_.Open(KO_TYPE_RECIPIENTS, post);
  const auto address = [&](uint32_t type, const std::string& board) {
    return KoAdd(recipients, ann_.OpenAt(type, board), KO_RECIPIENT_TO, nullptr);
  };
  EXPECT_EQ(address(KO_TYPE_BOARDS, "#News"), KO_OK);
  EXPECT_EQ(address(KO_TYPE_COMBINED_BOARDS, "#Jobs"), KO_OK);
  // A board that is already a recipient is a duplicate whichever list it comes from.
  EXPECT_EQ(address(KO_TYPE_FILTERED_DIRECTORY, "#News"), KO_ERR_DUPLICATE);
  // An offer can be addressed without having been taken, but an unlisted board cannot be addressed
  // from here.
  EXPECT_EQ(address(KO_TYPE_FILTERED_DIRECTORY, "#Chess"), KO_OK);
  EXPECT_EQ(address(KO_TYPE_FILTERED_DIRECTORY, "#Quiet"), KO_ERR_FAILED);
  ASSERT_EQ(KoSend(post), KO_OK);

  KoRefresh(boards);
  const uint32_t jobs = boards.GoTo("#Jobs");
  EXPECT_EQ(boards.Number(KO_ATTR_MESSAGE_COUNT), 1U);
  // The totals cover #News and #Jobs, the boards of this list, and leave out the post on #Chess.
  // Adding them up does not move the list from #Jobs.
  EXPECT_EQ(boards.Number(KO_ATTR_TOTAL_MESSAGE_COUNT), 2U);
  EXPECT_EQ(boards.Number(KO_ATTR_TOTAL_UNREAD_COUNT), 2U);
  EXPECT_EQ(KoCurrent(boards), jobs);
  // Ann wrote the post, so it is not unread for her, while the guest has one unread on each board.
  EXPECT_THAT(BoardsOf(ann_).Numbers(KO_ATTR_UNREAD_COUNT), ElementsAre(0, 0));
  EXPECT_THAT(BoardsOf(office_.Guest()).Numbers(KO_ATTR_UNREAD_COUNT), ElementsAre(1, 1));
}

}  // namespace
}  // namespace ko::test

/*
 * Checks how the posts of one bulletin board look to several users. Posts are sent as ordinary
 * messages with the board as recipient, and are then read through a message list that each session
 * opens for itself. The post is shared, while read marks and unread counts belong to the reader,
 * so most tests change something in one session and look at it from another.
 */
#include <string>

#include "support/api_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;

class BoardMessageListTest : public ApiTest {
 protected:
  ApiSession CreateBoard() {
    ApiSession administrator = office_.Administrator();
    RequireOk(KoCreate(administrator.Open(KO_TYPE_BOARDS), "News"));
    return administrator;
  }
  static ApiHandle Board(const ApiSession& session) {
    // The board is created as "News" but is found in the list with a leading "#".
    return session.OpenAt(KO_TYPE_BOARDS, "#News");
  }
  static ApiHandle Posts(const ApiSession& session) {
    return session.OpenUnder(Board(session), KO_TYPE_MESSAGES);
  }
  static void Post(const ApiSession& session, const ApiHandle& message) {
    // Has to be set before the send. The first test counts 4 stored messages for 4 posts, which
    // leaves no room for copies kept by the sender.
    RequireOk(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U));
    RequireOk(KoAdd(session.Open(KO_TYPE_RECIPIENTS, message), Board(session), KO_RECIPIENT_BOARD,
                    nullptr));
    RequireOk(KoSend(message));
  }
  void PostAsAnn(std::initializer_list<const char*> subjects) {
    for (const char* subject : subjects) Post(ann_, Compose(ann_, {.subject = subject}));
  }
  static KoError Mark(const ApiHandle& posts, const std::string& subject, uint32_t read) {
    // Moves the caller's handle to the post, where it stays.
    posts.GoTo(subject, KO_ATTR_SUBJECT);
    return posts.Set(KO_ATTR_MESSAGE_FLAGS, read);
  }
  static uint32_t Unread(const ApiSession& session) {
    return Board(session).Number(KO_ATTR_UNREAD_COUNT);
  }

  // Declared first, because it creates the board that the other sessions look up.
  ApiSession administrator_ = CreateBoard();
  ApiSession ann_ = office_.NewUser("Smith, Ann");
  ApiSession bob_ = office_.NewUser("Jones, Bob");
  ApiSession cat_ = office_.NewUser("Young, Cat");
};

TEST_F(BoardMessageListTest, PostIsStoredOnceAndEachReaderHasMarksOfHisOwn) {
  PostAsAnn({"One", "Two", "Three", "Four"});
  EXPECT_EQ(office_.Administrator().Number(KO_ATTR_STORED_MESSAGES), 4U);
  const ApiHandle posts = Posts(bob_);
  EXPECT_EQ(KoCount(posts), 4U);

  ASSERT_EQ(Mark(posts, "Three", 1), KO_OK);
  ASSERT_EQ(Mark(posts, "One", 1), KO_OK);
  // Marking "Three" has also marked the posts before it, and marking "One" afterwards takes
  // nothing back. A new login sees the same, so the marks are stored and do not live in the
  // handle.
  EXPECT_THAT(Posts(office_.LogIn("Jones, Bob")).Numbers(KO_ATTR_MESSAGE_FLAGS),
              ElementsAre(1, 1, 1, 0));
  EXPECT_EQ(Unread(bob_), 1U);
  EXPECT_THAT(Posts(cat_).Numbers(KO_ATTR_MESSAGE_FLAGS), ElementsAre(0, 0, 0, 0));
  EXPECT_EQ(Unread(cat_), 4U);

  // Taking the mark off "Two" takes it off the later posts too: 1, 1, 1, 0 becomes 1, 0, 0, 0,
  // with 3 unread.
  ASSERT_EQ(Mark(posts, "Two", 0), KO_OK);
  ASSERT_EQ(Mark(posts, "Four", 0), KO_OK);
  EXPECT_THAT(posts.Numbers(KO_ATTR_MESSAGE_FLAGS), ElementsAre(1, 0, 0, 0));
  EXPECT_EQ(Unread(bob_), 3U);
}

TEST_F(BoardMessageListTest, TwoSessionsOfOneReaderKeepHisUnreadCountRight) {
  PostAsAnn({"One", "Two", "Three", "Four"});
  const ApiSession other = office_.LogIn("Jones, Bob");
  const ApiHandle here = Posts(bob_);
  const ApiHandle there = Posts(other);
  ASSERT_EQ(Mark(here, "Two", 1), KO_OK);
  // This handle was opened when 4 posts were unread, but 2 have been read through the other one
  // since. The count must come to 4 - 3 = 1, whatever either handle saw at first.
  ASSERT_EQ(Mark(there, "Three", 1), KO_OK);
  EXPECT_EQ(Unread(other), 1U);
}

TEST_F(BoardMessageListTest, GuestReadsButNeitherMarksNorDeletes) {
  PostAsAnn({"One"});
  const ApiSession guest = office_.Guest();
  const ApiHandle posts = Posts(guest);
  EXPECT_EQ(Mark(posts, "One", 1), KO_ERR_FAILED);
  EXPECT_EQ(posts.Number(KO_ATTR_MESSAGE_FLAGS), 0U);
  EXPECT_EQ(KoDestroy(posts), KO_ERR_NOT_PERMITTED);
}

TEST_F(BoardMessageListTest, OnlyItsLocalPosterOrAnAdministratorDeletesAPost) {
  // Bears Ann's name but another location, so it must not pass for a post of hers.
  const ApiHandle from_namesake = Compose(administrator_, {.subject = "From afar"});
  ASSERT_EQ(from_namesake.Set(KO_ATTR_SENDER, "Ann Smith"), KO_OK);
  ASSERT_EQ(from_namesake.Set(KO_ATTR_LOCATION, "Unknown"), KO_OK);
  Post(administrator_, from_namesake);
  PostAsAnn({"Hers"});

  const ApiHandle bobs = Posts(bob_);
  KoLast(bobs);
  // Bob changes the sender on his own handle, which must not make him the poster.
  ASSERT_EQ(bobs.Set(KO_ATTR_SENDER, "Bob Jones"), KO_OK);
  EXPECT_EQ(KoDestroy(bobs), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoAdd(bobs, Posts(bob_), 0, nullptr), KO_ERR_NOT_PERMITTED);

  const ApiHandle anns = Posts(ann_);
  // Ann's handle stands on the first post, the one from her namesake. Her own is the last.
  EXPECT_EQ(KoDestroy(anns), KO_ERR_NOT_PERMITTED);
  KoLast(anns);
  EXPECT_EQ(KoDestroy(anns), KO_OK);
  EXPECT_EQ(KoDestroy(Posts(administrator_)), KO_OK);
  EXPECT_EQ(KoCount(Posts(cat_)), 0U);
}

TEST_F(BoardMessageListTest, OpensByIdOnlyAPostOfABoard) {
  PostAsAnn({"One"});
  const uint32_t post = KoCurrent(Posts(bob_));
  const uint32_t board = KoCurrent(Board(bob_));
  const ApiHandle by_id(KoOpenFromID(bob_, post, KO_OBJECT_BOARD_MESSAGE, board));
  EXPECT_EQ(by_id.Text(KO_ATTR_SUBJECT), "One");
  EXPECT_EQ(by_id.Set(KO_ATTR_MESSAGE_FLAGS, 1U), KO_OK);
  EXPECT_EQ(Unread(bob_), 0U);

  // Neither a folder in place of the post nor a user in place of the board may open anything.
  EXPECT_EQ(KoOpenFromID(bob_, kInboxFolder, KO_OBJECT_BOARD_MESSAGE, board), nullptr);
  EXPECT_EQ(KoOpenFromID(bob_, post, KO_OBJECT_BOARD_MESSAGE, ann_.Number(KO_ATTR_USER_ID)),
            nullptr);
}

}  // namespace
}  // namespace ko::test

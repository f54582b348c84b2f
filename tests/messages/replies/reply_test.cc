/*
 * Checks the subject, recipients, items and conversation that a reply takes from its original, and
 * how a message encloses another. Subjects are tested on their own as plain strings, the rest with
 * real mail between Ann, Bob and Cat. A reply is opened on its original, or opened empty and
 * filled part by part with KoAdd.
 */
#include <string>
#include <utility>

#include "messages/replies/reply_subject.h"
#include "support/filing_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

TEST(ReplySubjectTest, PrefixesAreAddedUpIntoOne) {
  // A plain prefix counts as one and a number in brackets as itself, and the new reply adds one:
  // "Re[2]: Re: Plans" gives 2 + 1 + 1 = 4. Only seven digits are read, so 123456789 counts as
  // 1234567 and becomes 1234568. Malformed prefixes are kept as text, and the result is cut to 60
  // characters.
  const std::pair<std::string, std::string> cases[] = {
      {"Plans", "Re: Plans"},
      {"", "Re: "},
      {"Re: Plans", "Re[2]: Plans"},
      {"RE: re: Plans", "Re[3]: Plans"},
      {"Re[4]: Plans", "Re[5]: Plans"},
      {"Re[2]: Re: Plans", "Re[4]: Plans"},
      {"Re::  Plans", "Re[2]: Plans"},
      {"Re[123456789]:", "Re[1234568]: "},
      {"Reply: Plans", "Re: Reply: Plans"},
      {"Re[x]: Plans", "Re: Re[x]: Plans"},
      {"Re[2] Plans", "Re: Re[2] Plans"},
      {"Re[2", "Re: Re[2"},
      {std::string(60, 'x'), "Re: " + std::string(56, 'x')},
  };
  for (const auto& [subject, reply] : cases) EXPECT_EQ(ReplySubjectFor(subject), reply);
}

class ReplyTest : public FilingFixture {
 protected:
  // Drops the four bytes of the format, which may differ between a message and its reply. The
  // attribute must have at least these four bytes, or substr throws.
  static std::string ConversationBytes(const ApiHandle& message) {
    return message.Binary(KO_ATTR_CONVERSATION_ID).substr(sizeof(uint32_t));
  }
  // Opens a reply without an original and adds the parts one at a time, leaving out the items.
  static ApiHandle ReplyToAll(const ApiSession& session, const ApiHandle& source) {
    ApiHandle reply = session.Open(KO_TYPE_REPLY);
    for (const uint32_t part : {KO_REPLY_TO_SENDER, KO_REPLY_TO_ALL, KO_REPLY_SUBJECT}) {
      RequireOk(KoAdd(reply, source, part, nullptr));
    }
    return reply;
  }
};

TEST_F(ReplyTest, GoesToTheSenderWithHisItemsAndTheThreadedListShowsItInItsPlace) {
  const ReceivedMail plans = Deliver("Plans");
  Deliver("Other");
  const ApiHandle original = OpenInbox(bob_);
  SendWithoutCopy(bob_.Open(KO_TYPE_REPLY, original));

  const ApiHandle reply = OpenInbox(ann_);
  EXPECT_EQ(ReadMail(ann_, reply), (ReceivedMail{"Bob Jones", "Re: Plans", plans.items}));
  EXPECT_THAT(RecipientNames(reply, KO_RECIPIENTS_ALL), ElementsAre("Ann Smith"));
  EXPECT_EQ(KoCount(ann_.Open(KO_TYPE_ENCLOSURES, reply)), 0U);
  // The reply's conversation begins with the bytes of its original, and this common start ties the
  // two together.
  EXPECT_THAT(ConversationBytes(reply), StartsWith(ConversationBytes(original)));

  SendWithoutCopy(ann_.Open(KO_TYPE_REPLY, reply));
  // Bob gets Ann's answer last, yet the threaded list must put it right behind "Plans". Where
  // "Other" stands is left open.
  const ApiHandle summary = bob_.Open(KO_TYPE_FOLDER_SUMMARY);
  EXPECT_THAT(ApiHandle(KoOpenThreadedMsgs(summary)).Texts(KO_ATTR_SUBJECT),
              testing::AnyOf(ElementsAre("Plans", "Re[2]: Plans", "Other"),
                             ElementsAre("Other", "Plans", "Re[2]: Plans")));
}

TEST_F(ReplyTest, ToAllLeavesOutTheUserTheGoneAndTheBlind) {
  office_.AddUser("Blind, Dan");
  office_.AddUser("Gone, Eve");
  const ApiSession ann = office_.LogIn(kAnn);
  const ApiHandle sent =
      Compose(ann, {"Plans", {kBob, "Gone, Eve", kAnn}, {kCat}, {"Blind, Dan"}, {{"Text", "x"}}});
  ASSERT_EQ(sent.Set(KO_ATTR_SUBJECT_CODE_PAGE, 850U), KO_OK);
  SendWithoutCopy(sent);
  ASSERT_EQ(KoDestroy(office_.Administrator().OpenAt(KO_TYPE_DIRECTORY, "Gone, Eve")), KO_OK);

  const ApiSession bob = office_.LogIn(kBob);
  const ApiHandle original = OpenInbox(bob);
  const ApiHandle reply = ReplyToAll(bob, original);
  // Ann is the sender and also wrote to herself, but she is named once. Bob is left out as the one
  // replying, Eve because her entry is gone, and Dan because Bob's copy does not show him.
  EXPECT_THAT(RecipientNames(reply, KO_RECIPIENTS_ALL), ElementsAre("Ann Smith", "Cat Young"));
  EXPECT_THAT(RecipientNames(reply, KO_RECIPIENT_CC), ElementsAre("Cat Young"));
  EXPECT_EQ(reply.Number(KO_ATTR_SUBJECT_CODE_PAGE), 850U);
  EXPECT_THAT(ConversationBytes(reply), StartsWith(ConversationBytes(original)));
  EXPECT_THAT(ReadItems(bob, reply), IsEmpty());
  SendWithoutCopy(reply);
  EXPECT_THAT(InboxSubjects(cat_), ElementsAre("Plans", "Re: Plans"));
  EXPECT_THAT(InboxSubjects(office_.LogIn("Blind, Dan")), ElementsAre("Plans"));

  // The sender knows his blind recipients, and they stay blind.
  EXPECT_THAT(RecipientNames(ReplyToAll(ann, OpenInbox(ann)), KO_RECIPIENT_BLIND),
              ElementsAre("Dan Blind"));
}

TEST_F(ReplyTest, OpensWithoutARecipientWhenTheSenderIsGone) {
  Deliver("Plans");
  ann_.Close();
  ASSERT_EQ(KoDestroy(office_.Administrator().OpenAt(KO_TYPE_DIRECTORY, kAnn)), KO_OK);
  const ApiSession bob = office_.LogIn(kBob);
  const ApiHandle inbox = OpenInbox(bob);
  // Opening the reply does not fail for want of a sender to answer. Only asking for him explicitly
  // reports that there is no such user.
  const ApiHandle reply = bob.Open(KO_TYPE_REPLY, inbox);
  EXPECT_EQ(reply.Text(KO_ATTR_SUBJECT), "Re: Plans");
  EXPECT_THAT(RecipientNames(reply, KO_RECIPIENTS_ALL), IsEmpty());
  EXPECT_EQ(KoAdd(reply, inbox, KO_REPLY_TO_SENDER, nullptr), KO_ERR_NO_SUCH_USER);
}

TEST_F(ReplyTest, MessageEnclosesOneOriginalAndContinuesItsConversation) {
  Deliver("Plans");
  Deliver("Other");
  const ApiHandle inbox = OpenInbox(bob_);
  const ApiHandle message = Compose(bob_, {.subject = "See below", .to = {kCat}});
  const auto enclose = [&](KoHandle original) {
    return KoSetAttribute(message, KO_ATTR_ORIGINAL_MESSAGE, original);
  };
  // Neither a session nor the message itself can be enclosed, and these refusals must leave room
  // for the one original that follows.
  EXPECT_EQ(enclose(bob_), KO_ERR_FAILED);
  EXPECT_EQ(enclose(message), KO_ERR_FAILED);
  EXPECT_EQ(KoSetConversationID(message, bob_.Open(KO_TYPE_MESSAGES)), KO_ERR_FAILED);
  // Success is reported as KO_ORIGINAL_ENCLOSED here, not as KO_OK.
  ASSERT_EQ(enclose(inbox), KO_ORIGINAL_ENCLOSED);
  const std::string conversation = ConversationBytes(inbox);
  // The list moves on to "Other", which is refused because an original is already enclosed. The
  // conversation was read before the move, so it is that of "Plans", and Cat's copy must continue
  // it.
  ASSERT_NE(KoNext(inbox), 0U);
  EXPECT_EQ(enclose(inbox), KO_ERR_FAILED);
  SendWithoutCopy(message);

  const ApiHandle received = OpenInbox(cat_);
  const ApiHandle enclosures = cat_.Open(KO_TYPE_ENCLOSURES, received);
  EXPECT_EQ(KoCount(enclosures), 1U);
  EXPECT_EQ(cat_.Open(KO_TYPE_SENDER, enclosures).Text(KO_ATTR_SUBJECT), "Plans");
  EXPECT_THAT(ConversationBytes(received), StartsWith(conversation));
}

}  // namespace
}  // namespace ko::test

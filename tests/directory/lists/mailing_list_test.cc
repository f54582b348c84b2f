/*
 * Tests mailing lists and boards from creation to delivery. Lists are made and filled through
 * handles opened under them, then added to a message of Ann's like a single recipient; the tests
 * read inboxes and recipient names to see who got the mail and who is named. Public lists need
 * rights to change, while personal lists hold copies of entries in the owner's private directory.
 * Later tests cover joining and leaving boards, and what remains when users, boards and lists are
 * deleted.
 */
#include <string>
#include <vector>

#include "support/filing_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class MailingListTest : public MailTest {
 protected:
  // The manner says how a member gets onto a board, by joining or by being assigned, which decides
  // whether he may leave again.
  static KoError AddMember(const ApiSession& session, KoHandle members, const std::string& name,
                           uint32_t manner = KO_MEMBER_JOINS) {
    return KoAdd(members, session.OpenAt(KO_TYPE_DIRECTORY, name), manner, nullptr);
  }

  // The refresh comes first, so that lists and boards made in another session can be found by
  // name. With another of_type the same path leads to a board's offers.
  static ApiHandle MembersOf(const ApiSession& session, uint32_t type, const std::string& name,
                             uint32_t of_type = KO_TYPE_MEMBERS) {
    KoRefresh(session);
    return session.OpenUnder(session.OpenAt(type, name), of_type);
  }

  // The members are looked up in the directory of the session that makes the list, so they must
  // exist beforehand.
  static void MakeList(const ApiSession& session, uint32_t type, const std::string& name,
                       const std::vector<std::string>& members) {
    RequireOk(KoCreate(session.Open(type), name.c_str()));
    const ApiHandle list = MembersOf(session, type, name);
    for (const std::string& member : members) RequireOk(AddMember(session, list, member));
  }

  // Both handles come from Ann's session, so the message must be hers. The refresh shows her lists
  // that the administrator has just made.
  KoError AddressList(KoHandle message, uint32_t type, const std::string& name, uint32_t kind) {
    KoRefresh(ann_);
    return KoAdd(ann_.Open(KO_TYPE_RECIPIENTS, message), ann_.OpenAt(type, name), kind, nullptr);
  }

  ApiSession administrator_ = office_.Administrator();
};

TEST_F(MailingListTest, PublicListReachesEachMemberOnceAndNamesOnlyThoseElsewhere) {
  office_.AddEntry("Branch", 'P', nullptr, kUserPassword.c_str());
  office_.AddEntry("Far, Fay", 'r', "Branch");
  MakeList(administrator_, KO_TYPE_PUBLIC_LISTS, "#Staff", {kBob, kCat, "Far, Fay"});

  // Bob is addressed directly as well as through the list, and must still get one copy.
  const ApiHandle message = Compose(ann_, {.subject = "All", .cc = {kBob}});
  ASSERT_EQ(AddressList(message, KO_TYPE_PUBLIC_LISTS, "Staff", KO_RECIPIENT_TO), KO_OK);
  // The same list reached through another directory type, and as another kind of recipient, is
  // still a duplicate. Its name is found with or without the leading "#".
  EXPECT_EQ(AddressList(message, KO_TYPE_FILTERED_DIRECTORY, "#Staff", KO_RECIPIENT_CC),
            KO_ERR_DUPLICATE);
  // Being a member of an addressed list does not stop Cat from being addressed by name too.
  ASSERT_EQ(Address(ann_, message, kCat, KO_RECIPIENT_CC), KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);

  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("All"));
  EXPECT_THAT(InboxSubjects(cat_), ElementsAre("All"));
  EXPECT_THAT(InboxSubjects(office_.LogIn("Branch")), ElementsAre("All"));
  // Bob and Cat are covered by the list's name, while Fay, who belongs to Branch, is named beside
  // it. Her mail was found above in the inbox of Branch.
  EXPECT_THAT(RecipientNames(OpenInbox(cat_), KO_RECIPIENTS_TO), ElementsAre("#Staff", "Fay Far"));
}

TEST_F(MailingListTest, BlindListNamesNeitherItselfNorOneMemberToAnother) {
  MakeList(administrator_, KO_TYPE_PUBLIC_LISTS, "Staff", {kBob, kCat});
  const ApiHandle message = Compose(ann_, {.subject = "Quiet", .to = {kAnn}});
  ASSERT_EQ(AddressList(message, KO_TYPE_PUBLIC_LISTS, "#Staff", KO_RECIPIENT_BLIND), KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);
  // Cat sees the open recipient and herself, but neither Bob nor the list that brought her the
  // message.
  EXPECT_THAT(RecipientNames(OpenInbox(cat_), KO_RECIPIENTS_ALL),
              ElementsAre("Ann Smith", "Cat Young"));
}

TEST_F(MailingListTest, PersonalListCopiesItsMembersOnceAndPassesOverOneWhoIsGone) {
  office_.AddUser("Gone, Eve");
  MakeList(ann_, KO_TYPE_PRIVATE_LISTS, "Friends", {kBob, kCat, "Gone, Eve"});
  MakeList(ann_, KO_TYPE_PRIVATE_LISTS, "Chess", {kBob});
  EXPECT_EQ(ann_.OpenAt(KO_TYPE_PRIVATE_LISTS, "Chess").Set(KO_ATTR_NAME, "Friends"),
            KO_ERR_DUPLICATE);
  // Adding members to a personal list copies them into Ann's private directory. Bob is in both
  // lists but has one copy.
  EXPECT_THAT(ann_.Open(KO_TYPE_PRIVATE_DIRECTORY).Names(), ElementsAre("Gone, Eve", kBob, kCat));
  EXPECT_THAT(bob_.Open(KO_TYPE_PRIVATE_LISTS).Names(), IsEmpty());
  // Eve leaves the public directory while the personal list still has her as a member, so
  // addressing the list must skip her and go on.
  ASSERT_EQ(KoDestroy(administrator_.OpenAt(KO_TYPE_DIRECTORY, "Gone, Eve")), KO_OK);

  const ApiHandle message = Compose(ann_, {.subject = "Party", .to = {kBob}});
  ASSERT_EQ(AddressList(message, KO_TYPE_PRIVATE_LISTS, "Friends", KO_RECIPIENT_TO), KO_OK);
  // Chess holds nobody but Bob, who is already a recipient, so there is nothing to add and the
  // call fails. Friends succeeded because it still brought in Cat.
  EXPECT_EQ(AddressList(message, KO_TYPE_PRIVATE_LISTS, "Chess", KO_RECIPIENT_TO), KO_ERR_FAILED);
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("Party"));
  // A personal list is replaced by its members, and its own name does not reach the recipients.
  EXPECT_THAT(RecipientNames(OpenInbox(cat_), KO_RECIPIENTS_TO),
              ElementsAre("Bob Jones", "Cat Young"));

  // The handle stands on a member, so this removes that one and not the list. Of three members Eve
  // went with her entry and one goes here, which leaves 1.
  EXPECT_EQ(KoDestroy(MembersOf(ann_, KO_TYPE_PRIVATE_LISTS, "Friends")), KO_OK);
  EXPECT_EQ(ann_.OpenAt(KO_TYPE_PRIVATE_LISTS, "Friends").Number(KO_ATTR_MEMBER_COUNT), 1U);
  EXPECT_EQ(KoDestroy(ann_.OpenAt(KO_TYPE_PRIVATE_LISTS, "Chess")), KO_OK);
}

TEST_F(MailingListTest, AliasThatEndsAtNoUserBlocksNoList) {
  office_.AddEntry("Branch", 'P');
  // The alias points to a post office, so following it never arrives at a user. Either kind of
  // list must pass over it and still deliver to the other member.
  office_.AddEntry("Adrift", 'A', "Branch");
  MakeList(administrator_, KO_TYPE_PUBLIC_LISTS, "Staff", {"Adrift", kBob});
  KoRefresh(ann_);
  MakeList(ann_, KO_TYPE_PRIVATE_LISTS, "#1 friends", {"Adrift", kCat});

  const ApiHandle message = Compose(ann_, {.subject = "All"});
  ASSERT_EQ(AddressList(message, KO_TYPE_PUBLIC_LISTS, "Staff", KO_RECIPIENT_TO), KO_OK);
  ASSERT_EQ(AddressList(message, KO_TYPE_PRIVATE_LISTS, "#1 friends", KO_RECIPIENT_TO), KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("All"));
  EXPECT_THAT(InboxSubjects(cat_), ElementsAre("All"));
}

TEST_F(MailingListTest, ListThatDoesNotFitTheHeaderAddsNobody) {
  office_.AddEntry("Branch", 'P');
  std::vector<std::string> members = {kBob};
  const ApiHandle directory = administrator_.Open(KO_TYPE_DIRECTORY);
  // Members elsewhere are written into the header by name, and these names come to over 4400
  // characters (40 times 110, plus the digits), which is more than it holds.
  for (int i = 0; i < 40; ++i) {
    members.push_back(std::string(110, 'n') + std::to_string(i));
    RequireOk(KoDirCreate(directory, members.back().c_str(), 'r', nullptr, "Branch", nullptr));
  }
  MakeList(administrator_, KO_TYPE_PUBLIC_LISTS, "Long", members);

  const ApiHandle message = Compose(ann_, {.subject = "Many"});
  EXPECT_EQ(AddressList(message, KO_TYPE_PUBLIC_LISTS, "Long", KO_RECIPIENT_TO),
            KO_ERR_HEADER_FULL);
  // Bob stands first and would have fitted alone, so an empty result shows that the list is added
  // as a whole or not at all.
  EXPECT_THAT(RecipientNames(message, KO_RECIPIENTS_ALL), IsEmpty());
  EXPECT_EQ(KoSend(message), KO_ERR_NO_RECIPIENT);
}

TEST_F(MailingListTest, OnlyThoseWithTheRightChangeAPublicListAndOnlyItsOwnRecords) {
  office_.AddEntry("Branch", 'P');
  MakeList(administrator_, KO_TYPE_PUBLIC_LISTS, "Staff", {kBob});
  const ApiHandle members = MembersOf(ann_, KO_TYPE_PUBLIC_LISTS, "Staff");
  const ApiHandle lists = ann_.Open(KO_TYPE_PUBLIC_LISTS);
  EXPECT_EQ(members.Text(KO_ATTR_DISPLAY_NAME), "Bob Jones");
  EXPECT_EQ(members.Number(KO_ATTR_NAME_SIZE), kBob.size() + 1);
  EXPECT_EQ(members.Number(KO_ATTR_KIND_LETTER), uint32_t{'L'});
  // The calls in the braces have all run, in order, before the first result is compared. The reads
  // above show that Ann may look at the list although she may not change it.
  for (const KoError refused :
       {AddMember(ann_, members, kAnn), KoDestroy(members), KoCreate(lists, "Mine"),
        lists.Set(KO_ATTR_NAME, "Ours"), lists.Set(KO_ATTR_LIST_PROPERTY, 1U), KoDestroy(lists)}) {
    EXPECT_EQ(refused, KO_ERR_NOT_PERMITTED);
  }

  const ApiHandle kept = MembersOf(administrator_, KO_TYPE_PUBLIC_LISTS, "Staff");
  EXPECT_EQ(AddMember(administrator_, kept, kBob), KO_ERR_DUPLICATE);
  EXPECT_EQ(AddMember(administrator_, kept, "Branch"), KO_ERR_WRONG_ENTRY);
  const uint32_t user = KoCurrent(administrator_.OpenAt(KO_TYPE_DIRECTORY, kCat));
  // The id belongs to a user, not to a list or a membership. Deleting through either handle must
  // fail, or a misplaced list could remove Cat from the directory.
  for (const uint32_t type : {KO_TYPE_PUBLIC_LISTS, KO_TYPE_MEMBERS}) {
    const ApiHandle parent = administrator_.Open(KO_TYPE_PUBLIC_LISTS);
    const ApiHandle misled = administrator_.Open(type, parent);
    misled.GoTo(user);
    EXPECT_EQ(KoDestroy(misled), KO_ERR_FAILED);
  }

  const ApiHandle staff = administrator_.OpenAt(KO_TYPE_PUBLIC_LISTS, "Staff");
  EXPECT_EQ(staff.Set(KO_ATTR_LIST_PROPERTY, 1U), KO_OK);
  EXPECT_EQ(staff.Number(KO_ATTR_LIST_PROPERTY), 1U);
  EXPECT_EQ(staff.Set(KO_ATTR_NAME, "#Crew"), KO_OK);
  EXPECT_THAT(staff.Names(), ElementsAre("#Crew"));
}

TEST_F(MailingListTest, UserJoinsAndLeavesAnOfferedBoardButNotOneThatHeWasAssigned) {
  RequireOk(KoCreate(administrator_.Open(KO_TYPE_OFFERED_BOARDS), "Chess"));
  // With this code the new board's name goes in the last argument and no source is needed. The
  // board is not offered to anyone, so Ann cannot join it below.
  RequireOk(
      KoAdd(administrator_.Open(KO_TYPE_DIRECTORY), nullptr, KO_CREATE_UNLISTED_BOARD, "Board"));
  const ApiHandle chess = MembersOf(ann_, KO_TYPE_FILTERED_DIRECTORY, "#Chess");
  const ApiHandle closed = MembersOf(ann_, KO_TYPE_FILTERED_DIRECTORY, "#Board");
  EXPECT_EQ(AddMember(ann_, closed, kAnn), KO_ERR_NOT_PERMITTED);
  // Joining is something a user does for himself: Ann may not bring in Bob, whichever manner she
  // asks for.
  EXPECT_EQ(AddMember(ann_, chess, kBob), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(AddMember(ann_, chess, kBob, KO_MEMBER_ASSIGNED), KO_ERR_NOT_PERMITTED);
  ASSERT_EQ(AddMember(ann_, chess, kAnn), KO_OK);
  EXPECT_THAT(ann_.Open(KO_TYPE_COMBINED_BOARDS).Names(), ElementsAre("#Chess"));
  // Under a board the record deleted is the membership, so Ann leaves and the board stays; Bob
  // still finds it offered at the end.
  EXPECT_EQ(KoDestroy(chess), KO_OK);
  EXPECT_THAT(ann_.Open(KO_TYPE_COMBINED_BOARDS).Names(), IsEmpty());

  const ApiHandle kept = MembersOf(administrator_, KO_TYPE_FILTERED_DIRECTORY, "#Board");
  ASSERT_EQ(AddMember(administrator_, kept, kAnn, KO_MEMBER_ASSIGNED), KO_OK);
  EXPECT_EQ(KoDestroy(MembersOf(ann_, KO_TYPE_FILTERED_DIRECTORY, "#Board")), KO_ERR_NOT_PERMITTED);

  const ApiHandle offers =
      MembersOf(administrator_, KO_TYPE_FILTERED_DIRECTORY, "#Board", KO_TYPE_OFFERS);
  // An offer is made to one user, which adds the unlisted board to the boards Bob can join.
  ASSERT_EQ(AddMember(administrator_, offers, kBob), KO_OK);
  KoRefresh(bob_);
  EXPECT_THAT(bob_.Open(KO_TYPE_OFFERED_BOARDS).Names(), ElementsAre("#Board", "#Chess"));
}

TEST_F(MailingListTest, DeletingAUserABoardOrAListLeavesNoMembershipAndNoHold) {
  RequireOk(KoCreate(administrator_.Open(KO_TYPE_BOARDS), "News"));
  MakeList(administrator_, KO_TYPE_PUBLIC_LISTS, "Staff", {kBob, kCat});
  MakeList(bob_, KO_TYPE_PRIVATE_LISTS, "Friends", {kCat});
  RequireOk(AddMember(administrator_, MembersOf(administrator_, KO_TYPE_BOARDS, "#News"), kCat,
                      KO_MEMBER_ASSIGNED));
  KoRefresh(ann_);
  PostOnBoard(ann_, "#News", {.subject = "Post"});
  // No copy is kept for the sender, so each message is held just by those it was sent to. That
  // makes the count of stored messages at the end exact.
  SendWithoutCopy(Compose(ann_, {.subject = "Hers", .to = {kCat}}));
  SendWithoutCopy(Compose(ann_, {.subject = "Both", .to = {kBob, kCat}}));
  // Cat's session is closed before her entry is deleted.
  cat_.Close();

  ASSERT_EQ(KoDestroy(administrator_.OpenAt(KO_TYPE_DIRECTORY, kCat)), KO_OK);
  EXPECT_THAT(MembersOf(bob_, KO_TYPE_PUBLIC_LISTS, "Staff").Names(), ElementsAre(kBob));
  EXPECT_THAT(MembersOf(bob_, KO_TYPE_PRIVATE_LISTS, "Friends").Names(), IsEmpty());
  // The post office itself remains listed on the board after Cat's membership is gone.
  EXPECT_THAT(MembersOf(bob_, KO_TYPE_BOARDS, "#News").Names(), ElementsAre(office_.name()));
  ASSERT_EQ(KoDestroy(administrator_.OpenAt(KO_TYPE_BOARDS, "#News")), KO_OK);
  ASSERT_EQ(KoDestroy(administrator_.OpenAt(KO_TYPE_PUBLIC_LISTS, "Staff")), KO_OK);
  // "Hers" lost its last holder with Cat and "Post" went with the board, so "Both" is left, held
  // by Bob.
  EXPECT_EQ(CountStoredMessages(office_), 1U);
  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("Both"));
}

}  // namespace
}  // namespace ko::test

/*
 * Checks how recipients get into a message's header and out of it, what a reader is shown of them,
 * and which deliveries KoSend makes. A test fills the header through KoAdd, directly or by the
 * helpers, then sends the message and logs in as the people or post offices that should have it or
 * should not. Header and deliveries are checked apart, since a name may be listed without getting
 * a copy, as a marked one is. Mail for another post office is read by logging in under that
 * office's name.
 */
#include <string>
#include <vector>

#include "core/streams/blob_stream.h"
#include "support/api_fixture.h"
#include "support/child_process.h"
#include "support/require_step.h"
#include "support/session_fixture.h"

namespace ko::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

std::vector<std::string> ShownRecipients(const ApiSession& session, KoHandle message) {
  return session.Open(KO_TYPE_RECIPIENTS, message).Texts(KO_ATTR_DISPLAY_TEXT);
}

// Every text that any list of the header's fields gives.
std::string AllHeaderTexts(KoHandle message) {
  std::string texts;
  // The masks ask for the fields in different ways, one of them for the hidden fields outright.
  // Whichever is asked for, no entry of the type KO_RECIPIENT_HIDDEN may come back, and each call
  // of this function checks that too.
  for (const uint32_t mask : {0U, KO_RECIPIENT_HIDDEN, KO_RECIPIENTS_ALL, KO_ATTR_NAME_COMMENT}) {
    const ApiHandle fields(KoOpenRecips(message, mask));
    for (const std::string& text : fields.Texts(KO_ATTR_DISPLAY_TEXT)) texts += text + "\n";
    EXPECT_THAT(fields.Numbers(KO_ATTR_ENTRY_TYPE), Not(Contains(KO_RECIPIENT_HIDDEN)));
  }
  return texts;
}

// Adds names that lie in other post offices to the mail fixture, with helpers that address such a
// name and take a recipient out again.
class RecipientsTest : public MailTest {
 protected:
  // Outpost is reached through North, and Dan Far lives there.
  void AddRemoteOffices() const {
    // North gets a password because the tests log in as "North" to read what was left for that
    // office. Mail for Outpost ends up there as well, since North is the way to it.
    office_.AddEntry("North", KO_LETTER_POST_OFFICE, nullptr, kUserPassword.c_str());
    office_.AddEntry("Outpost", KO_LETTER_POST_OFFICE_ELSEWHERE, "North");
    office_.AddEntry("Far, Dan", KO_LETTER_USER_ELSEWHERE, "Outpost");
  }

  // The directory is opened at the other post office, which supplies the route, while the name is
  // passed as text. It need not have an entry: "Eve Near" is addressed at North without ever being
  // added.
  KoError AddressAt(KoHandle message, const std::string& name, const std::string& post_office,
                    uint32_t kind = KO_RECIPIENT_TO) const {
    return KoAdd(ann_.Open(KO_TYPE_RECIPIENTS, message),
                 ann_.OpenAt(KO_TYPE_DIRECTORY, post_office), kind, name.c_str());
  }

  // The list is opened at the name as it is displayed, so somebody addressed as "Far, Dan" is
  // removed as "Dan Far".
  KoError Remove(KoHandle message, const std::string& name) const {
    return KoDestroy(ann_.OpenAt(KO_TYPE_RECIPIENTS, name, message));
  }
};

using BlindCopyTest = ApiTest;

TEST_F(BlindCopyTest, NoRecipientLearnsTheNameOfAnotherBlindOne) {
  for (const char* name : {"Smith, Ann", "Jones, Bob", "Young, Cat", "Hush, Dan", "Mum, Eve"}) {
    office_.AddUser(name);
  }
  // Eve is addressed by an alias, so there are two names that could give her away, and both are
  // looked for below.
  office_.AddEntry("Evie", KO_LETTER_ALIAS, "Mum, Eve");
  ASSERT_EQ(SendMail(office_.LogIn("Smith, Ann"), {.subject = "Party",
                                                   .to = {"Jones, Bob"},
                                                   .cc = {"Young, Cat"},
                                                   .blind = {"Hush, Dan", "Evie"}}),
            KO_OK);

  // The readers run in a child process, so their outcome reaches this test only through the end
  // that Wait reports.
  ChildProcess readers([&] {
    for (const std::string name : {"Jones, Bob", "Young, Cat", "Hush, Dan", "Mum, Eve"}) {
      const ApiSession reader = office_.LogIn(name);
      ASSERT_THAT(InboxSubjects(reader), ElementsAre("Party")) << name;
      const std::string texts = AllHeaderTexts(OpenInbox(reader));
      EXPECT_THAT(texts, HasSubstr("Cat Young"));
      // The comparison works in both directions: Dan must find his own name in the header, and
      // each of the other readers must not.
      EXPECT_EQ(texts.find("Hush") != std::string::npos, name == "Hush, Dan") << name;
      EXPECT_EQ(texts.find("Mum") != std::string::npos, name == "Mum, Eve") << name;
      EXPECT_EQ(texts.find("Evie") != std::string::npos, name == "Mum, Eve") << name;
    }
  });
  EXPECT_EQ(readers.Wait(), ChildEnd::kPassed);
}

TEST_F(RecipientsTest, AUserWhoIsNamedTwiceGetsOneCopy) {
  office_.AddEntry("Boss", KO_LETTER_ALIAS, kBob.c_str());
  const ApiHandle message = Compose(ann_, {.subject = "Once"});
  ASSERT_EQ(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U), KO_OK);
  // A marked name gets nothing by itself, and does not stand in the way of a second.
  ASSERT_EQ(Address(ann_, message, kBob, KO_RECIPIENT_TO_MARKED), KO_OK);
  // A marked name alone is no recipient, so there is nobody to send to yet.
  EXPECT_EQ(KoSend(message), KO_ERR_NO_RECIPIENT);
  // "Boss" stands for Bob, and this entry is the one that brings him his copy. From then on he is
  // a duplicate under either name and as any of the kinds tried here. The header still lists both
  // the marked entry and the alias.
  ASSERT_EQ(Address(ann_, message, "Boss", KO_RECIPIENT_CC), KO_OK);
  EXPECT_EQ(Address(ann_, message, kBob, KO_RECIPIENT_BLIND), KO_ERR_DUPLICATE);
  EXPECT_EQ(Address(ann_, message, "Boss"), KO_ERR_DUPLICATE);

  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("Once"));
  EXPECT_THAT(ShownRecipients(bob_, OpenInbox(bob_)), ElementsAre("Bob Jones", "Bob Jones (Boss)"));
}

TEST_F(RecipientsTest, RemovingARecipientTakesBackHisDeliveryAndNoOther) {
  AddRemoteOffices();
  // The header ends up with Cat, Dan, Eve, the marked Bob and the plain Bob, in this order.
  const ApiHandle message = Compose(ann_, {.subject = "Hi", .to = {kCat, "Far, Dan"}});
  ASSERT_EQ(AddressAt(message, "Eve Near", "North"), KO_OK);
  ASSERT_EQ(Address(ann_, message, kBob, KO_RECIPIENT_CC_MARKED), KO_OK);
  ASSERT_EQ(Address(ann_, message, kBob), KO_OK);

  const ApiHandle recipients = ann_.Open(KO_TYPE_RECIPIENTS, message);
  // The last entry is the plain Bob, and his delivery goes with it. The marked entry stays visible
  // but brings him nothing, so his inbox remains empty.
  KoLast(recipients);
  ASSERT_EQ(KoDestroy(recipients), KO_OK);
  // Dan and Eve are both reached through North. Taking Dan out must leave the delivery that Eve
  // still needs, which is why North gets the message in the end.
  ASSERT_EQ(Remove(message, "Dan Far"), KO_OK);
  EXPECT_THAT(ShownRecipients(ann_, message),
              ElementsAre("Cat Young", "Eve Near at North", "Bob Jones"));

  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(InboxSubjects(bob_), IsEmpty());
  EXPECT_THAT(InboxSubjects(cat_), ElementsAre("Hi"));
  EXPECT_THAT(InboxSubjects(office_.LogIn("North")), ElementsAre("Hi"));
}

TEST_F(RecipientsTest, AStoredMessageKeepsItsRecipients) {
  ASSERT_EQ(SendMail(ann_, {.subject = "Kept", .to = {kBob, kCat}}), KO_OK);
  const ApiHandle inbox = OpenInbox(bob_);
  const ApiHandle recipients = bob_.Open(KO_TYPE_RECIPIENTS, inbox);
  ASSERT_NE(KoFirst(recipients), 0U);
  // Recipients can be removed only while a message is being composed. In a stored one the call
  // fails and the list stays whole.
  EXPECT_EQ(KoDestroy(recipients), KO_ERR_FAILED);
  EXPECT_THAT(ShownRecipients(bob_, inbox), ElementsAre("Bob Jones", "Cat Young"));
}

TEST_F(RecipientsTest, RemoteRecipientsCarryTheirRouteAndShareOneCopy) {
  AddRemoteOffices();
  const ApiHandle message = Compose(ann_, {.subject = "Far", .to = {"Far, Dan"}});
  ASSERT_EQ(AddressAt(message, "Near, Eve", "North", KO_RECIPIENT_CC), KO_OK);
  // Neither the case nor the order of first and last name makes a different recipient: "eve near"
  // is the "Near, Eve" added before.
  EXPECT_EQ(AddressAt(message, "eve near", "North"), KO_ERR_DUPLICATE);
  ASSERT_EQ(AddressAt(message, "Fay Done", "North", KO_RECIPIENT_TO_MARKED), KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);

  const ApiSession north = office_.LogIn("North");
  const ApiHandle inbox = OpenInbox(north);
  // Dan and Eve are two recipients behind the same office, and North gets one message for both.
  EXPECT_EQ(inbox.Ids().size(), 1);
  EXPECT_THAT(north.OpenUnder(north.Open(KO_TYPE_SENDER, inbox), KO_TYPE_LOCATIONS).Names(),
              ElementsAre(office_.name()));
  const ApiHandle recipients = north.Open(KO_TYPE_RECIPIENTS, inbox);
  // The list stands on Dan, the first recipient. His route names his own post office first and
  // then the one through which it is reached, so the last location is North.
  EXPECT_THAT(north.Open(KO_TYPE_LOCATIONS, recipients).Names(), ElementsAre("Outpost", "North"));
  EXPECT_EQ(recipients.Text(KO_ATTR_LAST_LOCATION), "North");

  char comment[] = "stale";
  // The read fails because there is no comment, but it still empties the caller's buffer, so that
  // old text cannot be taken for a value.
  EXPECT_EQ(KoGetAttribute(recipients, KO_ATTR_NAME_COMMENT, comment), KO_ERR_FAILED);
  EXPECT_STREQ(comment, "");

  // The result is a position counted from 1, and 0 means no match. Eve is second, but a full match
  // needs her post office too: without one, or with Outpost, she is not found. The prefix finds
  // her without it.
  EXPECT_EQ(KoMatchRecip(recipients, "Eve Near", nullptr, 0), 0);
  EXPECT_EQ(KoMatchRecip(recipients, "Eve Near", "Outpost", 0), 0);
  EXPECT_EQ(KoMatchRecip(recipients, "Eve", nullptr, KO_MATCH_PREFIX), 2);
  // A match also moves the list to the entry found. The two lines below therefore read and set
  // Fay, the third recipient, and a newly opened list shows the mark on her alone.
  ASSERT_EQ(KoMatchRecip(recipients, "fay done", "north", 0), 3);
  EXPECT_EQ(recipients.Number(KO_ATTR_RECIPIENT_PENDING), 1);
  EXPECT_EQ(recipients.Set(KO_ATTR_RECIPIENT_DONE, 1), KO_OK);
  EXPECT_THAT(north.Open(KO_TYPE_RECIPIENTS, OpenInbox(north)).Numbers(KO_ATTR_RECIPIENT_DONE),
              ElementsAre(0, 0, 1));
}

TEST_F(RecipientsTest, AFailedAdditionLeavesNoTraceInTheHeaderOrTheDeliveries) {
  AddRemoteOffices();
  const ApiHandle message = Compose(ann_, {.subject = "Full", .to = {kBob}});
  // A user cannot be addressed with no kind, as a folder, or with two kinds at once.
  for (const uint32_t kind : {0U, KO_RECIPIENT_FOLDER, KO_RECIPIENT_TO | KO_RECIPIENT_CC}) {
    EXPECT_EQ(Address(ann_, message, kCat, kind), KO_ERR_FAILED) << kind;
  }
  EXPECT_EQ(AddressAt(message, std::string(127, 'x'), "North"), KO_ERR_TEXT_TOO_LONG);

  // In the end a name still fits, and its route does not.
  const std::string long_name = "An Office With A Very Long Name Indeed";
  office_.AddEntry(long_name, KO_LETTER_POST_OFFICE_ELSEWHERE, "Outpost");
  int fillers = 0;
  // Short entries are added until the header refuses one. Mentions serve as filler because they
  // cause no delivery, as the empty inbox of North shows at the end.
  while (AddressAt(message, "N" + std::to_string(fillers), "North", KO_RECIPIENT_MENTION) ==
         KO_OK) {
    ++fillers;
  }
  const ApiHandle mentions = ann_.Open(KO_TYPE_MENTIONS, message);
  // Three fillers make room for a short name such as "Eve", but not for a route with the long
  // office name. The addition thus fails halfway, and the name that did fit must be taken out
  // again, which the comparison of all texts proves.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(KoDestroy(mentions), KO_OK);
  const std::string before = AllHeaderTexts(message);
  EXPECT_EQ(AddressAt(message, "Eve", long_name), KO_ERR_HEADER_FULL);
  EXPECT_EQ(AllHeaderTexts(message), before);

  for (int i = 0; i < 10; ++i) ASSERT_EQ(KoDestroy(mentions), KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("Full"));
  // Cat was refused three times above and North once with a full header, and none of these
  // attempts may have left a delivery behind.
  EXPECT_THAT(InboxSubjects(cat_), IsEmpty());
  EXPECT_THAT(InboxSubjects(office_.LogIn("North")), IsEmpty());
}

TEST_F(RecipientsTest, AChangeOfKindReachesTheDelivery) {
  const ApiHandle message = Compose(ann_, {.subject = "Hi", .to = {kBob, kCat}});
  ASSERT_EQ(message.Set(KO_ATTR_RECEIPT_REQUESTED, 1), KO_OK);
  // Cat was addressed as a "To" recipient first, so the change has to reach both what Bob is shown
  // and what is delivered to her. Otherwise he would see her name, or she would be asked for a
  // receipt.
  ASSERT_EQ(
      ann_.OpenAt(KO_TYPE_RECIPIENTS, kCat, message).Set(KO_ATTR_ENTRY_TYPE, KO_RECIPIENT_BLIND),
      KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(ShownRecipients(bob_, OpenInbox(bob_)), ElementsAre("Bob Jones"));
  // Only "To" recipients are asked for a receipt.
  EXPECT_NE(OpenInbox(bob_).Number(KO_ATTR_MESSAGE_FLAGS) & KO_MESSAGE_RECEIPT_PENDING, 0);
  EXPECT_EQ(OpenInbox(cat_).Number(KO_ATTR_MESSAGE_FLAGS) & KO_MESSAGE_RECEIPT_PENDING, 0);
}

TEST_F(RecipientsTest, CopiedRecipientsAreFoundAgainInTheDirectory) {
  AddRemoteOffices();
  office_.AddEntry("Kitty", KO_LETTER_ALIAS, kCat.c_str());
  office_.AddUser("Gone, Guy");
  const ApiHandle first =
      Compose(ann_, {.subject = "First", .to = {kBob, "Kitty", "Far, Dan", "Gone, Guy"}});
  ASSERT_EQ(AddressAt(first, "Eve Near", "North"), KO_OK);
  ASSERT_EQ(KoSend(first), KO_OK);
  // Guy is deleted after the message went out, so the header still names him while the directory
  // no longer does.
  ASSERT_EQ(KoDestroy(office_.Administrator().OpenAt(KO_TYPE_DIRECTORY, "Gone, Guy")), KO_OK);

  const ApiSession bob = office_.LogIn(kBob);
  const ApiHandle inbox = OpenInbox(bob);
  const ApiHandle second = Compose(bob, {.subject = "Second"});
  const ApiHandle target = bob.Open(KO_TYPE_RECIPIENTS, second);
  // The sender of a message can serve as a source too, which makes Ann a recipient of the second
  // one.
  EXPECT_EQ(KoAdd(target, bob.Open(KO_TYPE_SENDER, inbox), KO_RECIPIENT_TO, nullptr), KO_OK);
  const ApiHandle source = bob.Open(KO_TYPE_RECIPIENTS, inbox);
  const auto copy = [&] { return KoAdd(target, source, KO_RECIPIENT_CC, nullptr); };
  // The results follow the order of the header: Bob, Kitty, Dan, Guy and Eve. Only Guy, the
  // fourth, is not found, and his failure does not keep Eve from being copied.
  EXPECT_THAT(source.Collect(copy), ElementsAre(KO_OK, KO_OK, KO_OK, KO_ERR_NO_SUCH_USER, KO_OK));
  EXPECT_EQ(copy(), KO_ERR_DUPLICATE);
  // The entry of a message list is a message, not a person or a place, so nothing can be added
  // from it.
  EXPECT_EQ(KoAdd(target, inbox, KO_RECIPIENT_TO, nullptr), KO_ERR_FAILED);

  // An alias and a route survive the copying: Cat keeps "Kitty", and Dan and Eve keep their
  // offices.
  EXPECT_THAT(target.Texts(KO_ATTR_DISPLAY_TEXT),
              ElementsAre("Ann Smith", "Bob Jones", "Cat Young (Kitty)", "Dan Far at Outpost",
                          "Eve Near at North"));
  ASSERT_EQ(KoSend(second), KO_OK);
  EXPECT_THAT(InboxSubjects(ann_), ElementsAre("Second"));
  EXPECT_THAT(InboxSubjects(cat_), ElementsAre("First", "Second"));
  EXPECT_THAT(InboxSubjects(office_.LogIn("North")), ElementsAre("First", "Second"));
}

TEST_F(RecipientsTest, AFolderIsAddressedOnceAndCanBeTakenBack) {
  const ApiHandle folders = ann_.Open(KO_TYPE_FOLDERS);
  const ApiHandle message = Compose(ann_, {.subject = "Filed", .to = {kBob}});
  const ApiHandle recipients = ann_.Open(KO_TYPE_RECIPIENTS, message);
  for (const char* name : {"Kept", "Dropped"}) {
    ASSERT_EQ(KoCreate(folders, name), KO_OK);
    folders.GoTo(name);
    ASSERT_EQ(KoAdd(recipients, folders, KO_RECIPIENT_FOLDER, nullptr), KO_OK);
  }
  // After the loop the folder list still stands on "Dropped", which is already in the header.
  EXPECT_EQ(KoAdd(recipients, folders, KO_RECIPIENT_FOLDER, nullptr), KO_ERR_DUPLICATE);
  // This takes out the entry on which the list stands, "Dropped". Its folder must stay empty after
  // the send.
  ASSERT_EQ(KoDestroy(recipients), KO_OK);

  const ApiHandle copy = Compose(ann_, {.subject = "Copy"});
  // A folder can also be copied from the recipients of another message, so "Kept" receives both
  // messages.
  recipients.GoTo("Kept");
  ASSERT_EQ(KoAdd(ann_.Open(KO_TYPE_RECIPIENTS, copy), recipients, KO_RECIPIENT_FOLDER, nullptr),
            KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);
  ASSERT_EQ(KoSend(copy), KO_OK);
  EXPECT_THAT(ann_.Open(KO_TYPE_MESSAGES, folders).Ids(), IsEmpty());
  folders.GoTo("Kept");
  EXPECT_THAT(ann_.Open(KO_TYPE_MESSAGES, folders).Texts(KO_ATTR_SUBJECT),
              ElementsAre("Filed", "Copy"));
}

// An entry id is that of one post office, a folder's of one mailbox, and a board's link one that
// one login may see. Taken elsewhere, each would lead to someone else.
TEST_F(RecipientsTest, NoPlaceOfAnotherPostOfficeMailboxOrSessionIsTaken) {
  const ApiPostOffice branch("Branch");
  ApiSession dave = branch.NewUser("Brown, Dave");  // has the id that Ann has at home
  const ApiSession administrator = office_.Administrator();
  RequireOk(KoCreate(administrator.Open(KO_TYPE_BOARDS), "News"));
  // The board was created by another session, so Bob's is refreshed before he opens the board.
  KoRefresh(bob_);
  const ApiHandle bobs_folders = bob_.Open(KO_TYPE_FOLDERS);
  RequireOk(KoCreate(bobs_folders, "Private"));
  bobs_folders.GoTo("Private");

  const ApiHandle message = Compose(ann_, {.subject = "Misdirected"});
  const ApiHandle recipients = ann_.Open(KO_TYPE_RECIPIENTS, message);
  const struct {
    ApiHandle source;
    uint32_t kind;
  } sources[] = {
      {dave.OpenAt(KO_TYPE_DIRECTORY, "Brown, Dave"), KO_RECIPIENT_TO},
      {dave.OpenAt(KO_TYPE_DIRECTORY, "Brown, Dave"), KO_RECIPIENT_CC},
      {bob_.OpenAt(KO_TYPE_FOLDERS, "Private"), KO_RECIPIENT_FOLDER},
      {bob_.OpenAt(KO_TYPE_BOARDS, "#News"), KO_RECIPIENT_BOARD},
  };
  // Each pair is tried in both directions, since a handle from elsewhere must be refused as the
  // target as well as the source.
  for (const auto& [source, kind] : sources) {
    EXPECT_EQ(KoAdd(recipients, source, kind, nullptr), KO_ERR_FAILED) << kind;
    EXPECT_EQ(KoAdd(source, recipients, kind, nullptr), KO_ERR_FAILED) << kind;
  }
  EXPECT_EQ(KoCount(recipients), 0U);
  // Ann's session does not open Bob's folder either, whether for its folders or its messages, nor
  // does it store a message there.
  EXPECT_EQ(ann_.TryOpen(KO_TYPE_FOLDERS, bobs_folders).get(), nullptr);
  EXPECT_EQ(ann_.TryOpen(KO_TYPE_VIEW_MESSAGES, bobs_folders).get(), nullptr);
  EXPECT_EQ(KoStoreMessageInFolder(message, bobs_folders, KO_STORE_AS_VIEW), KO_ERR_FAILED);
  EXPECT_EQ(KoSend(message), KO_ERR_NO_RECIPIENT);
  // Dave is checked because he shares Ann's id: a delivery made by the bare id could have ended up
  // with him.
  for (const ApiSession* session : {&ann_, &bob_, &cat_, &dave}) {
    EXPECT_THAT(InboxSubjects(*session), IsEmpty());
  }
}

TEST_F(RecipientsTest, ADamagedHeaderFailsAloneAndTheWalkGoesOn) {
  for (const char* subject : {"One", "Two", "Three"}) {
    ASSERT_EQ(SendMail(ann_, {.subject = subject, .to = {kBob}, .items = {{"Note", "Text"}}}),
              KO_OK);
  }
  const ApiHandle inbox = OpenInbox(bob_);
  // Moves from "One" to "Two", whose number is used below.
  KoNext(inbox);
  {
    // The bytes are written with a session of the core, beneath the API: sixty of 0xFF, from
    // offset 40 of what is stored under the message's number. The block ends that session before
    // the list is read again.
    const auto session = OpenSession(office_.path());
    BlobStream text(*session);
    text.Attach(UINT16_MAX);
    RequireStep(text.Seek(inbox.Number(KO_ATTR_MESSAGE_NUMBER), 40, SeekOrigin::kStart));
    RequireStep(text.BeginAccess());
    RequireStep(text.Write(Bytes(60, 0xFF)).error);
    RequireStep(text.EndAccess());
  }
  // The damage remains in the post office after the test, so the check at the end is left out.
  SkipFinalCheck();

  KoFirst(inbox);
  EXPECT_EQ(inbox.Text(KO_ATTR_SUBJECT), "One");
  KoNext(inbox);
  // With a damaged header no single attribute is given, not even one that the bytes might have
  // spared, and no list opens under the message. The list itself can still move on to "Three".
  for (const uint32_t id : {KO_ATTR_SUBJECT, KO_ATTR_SENDER, KO_ATTR_DATE}) {
    EXPECT_EQ(inbox.TryGet(id), KO_ERR_BAD_HEADER) << std::hex << id;
  }
  EXPECT_EQ(bob_.TryOpen(KO_TYPE_ITEMS, inbox).get(), nullptr);
  EXPECT_EQ(bob_.TryOpen(KO_TYPE_RECIPIENTS, inbox).get(), nullptr);
  KoNext(inbox);
  EXPECT_EQ(ReadMail(bob_, inbox), (ReceivedMail{"Ann Smith", "Three", {{"Note", "Text"}}}));
}

}  // namespace
}  // namespace ko::test

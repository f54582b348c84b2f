/*
 * Drives the mail API from the outside, through handles, and checks what messages and lists of
 * them report after refreshes, header changes, sending and new logins. A list handle has a
 * position, and its attributes are those of the entry at that position, so the order of moves,
 * changes and refreshes is part of what a test states. Several tests compose a message as Ann,
 * send it and read it back from Bob's inbox, while others read the unsent message itself. ASSERT
 * guards the steps that later lines build on, and EXPECT states the results.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/intl.h"
#include "support/api_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using MessageTest = MailTest;

// The list is opened while the inbox is empty, so there is no entry whose subject could be read.
// After KoRefresh the same handle shows both messages in the order in which they were sent.
TEST_F(MessageTest, OpenListSeesNewMailAfterARefresh) {
  const ApiHandle inbox = OpenInbox(bob_);
  EXPECT_EQ(inbox.TryGet(KO_ATTR_SUBJECT), KO_ERR_FAILED);
  for (const char* subject : {"One", "Two"}) {
    ASSERT_EQ(SendMail(ann_, {.subject = subject, .to = {kBob}}), KO_OK);
  }
  ASSERT_EQ(KoRefresh(inbox), 1);
  EXPECT_THAT(inbox.Texts(KO_ATTR_SUBJECT), ElementsAre("One", "Two"));
  EXPECT_EQ(KoCount(inbox), 2U);
}

// A walk reads pages ahead of the entries that it has reached. Another session changes an entry and
// the text of a message meanwhile, and the walk shows both once its list is refreshed.
TEST_F(MessageTest, AWalkSeesWhatAnotherSessionChangedOnceItRefreshes) {
  constexpr int kMessages = 40;
  for (int i = 0; i < kMessages; ++i) {
    ASSERT_EQ(SendMail(ann_, {.subject = "M" + std::to_string(i), .to = {kBob}, .cc = {kCat}}),
              KO_OK);
  }
  const ApiHandle inbox = OpenInbox(bob_);
  // Each entry becomes one string of its subject, its flags and the type of its cc recipient, so
  // an outdated value of any of the three shows up as a mismatch. KoNext returns 0 behind the last
  // entry, which ends the loop.
  const auto walk = [&inbox] {
    std::vector<std::string> seen;
    for (uint32_t id = KoFirst(inbox); id != 0; id = KoNext(inbox)) {
      const ApiHandle copies(KoOpenRecips(inbox, KO_RECIPIENTS_CC));
      KoFirst(copies);
      seen.push_back(inbox.Text(KO_ATTR_SUBJECT) + " " +
                     std::to_string(inbox.Number(KO_ATTR_MESSAGE_FLAGS)) + " " +
                     std::to_string(copies.Number(KO_ATTR_ENTRY_TYPE)));
    }
    return seen;
  };
  // The first walk makes the list read its entries before the other session writes. Its result is
  // also the expectation, in which just the two changed entries are replaced below.
  std::vector<std::string> expected = walk();
  ASSERT_EQ(expected.size(), size_t{kMessages});

  const ApiSession bob_elsewhere = office_.LogIn(kBob);
  const ApiHandle other = OpenInbox(bob_elsewhere);
  // The subjects count from M0, so KoFirst and three calls of KoNext lead to M3. The check of the
  // subject makes sure that the change goes to the entry that is replaced in the expectation.
  for (const int changed : {3, 30}) {
    KoFirst(other);
    for (int i = 0; i < changed; ++i) KoNext(other);
    ASSERT_EQ(other.Text(KO_ATTR_SUBJECT), "M" + std::to_string(changed));
    ASSERT_EQ(other.Set(KO_ATTR_MESSAGE_FLAGS, 1U), KO_OK);
    ASSERT_EQ(ApiHandle(KoOpenRecips(other, KO_RECIPIENT_CC))
                  .Set(KO_ATTR_ENTRY_TYPE, KO_RECIPIENT_CC_MARKED),
              KO_OK);
    // The flags were written as 1 and are expected back as KO_MESSAGE_READ, next to the new type
    // of the cc recipient.
    expected[changed] = "M" + std::to_string(changed) + " " + std::to_string(KO_MESSAGE_READ) +
                        " " + std::to_string(KO_RECIPIENT_CC_MARKED);
  }
  ASSERT_EQ(KoRefresh(inbox), 1);
  EXPECT_EQ(walk(), expected);
}

// The recipients are opened while the inbox stands on "One". After the move to "Two" they still
// name Bob alone, whereas those of "Two" would include Cat.
TEST_F(MessageTest, ListsUnderAMessageStayWithItWhenItsListMovesOn) {
  ASSERT_EQ(SendMail(ann_, {.subject = "One", .to = {kBob}}), KO_OK);
  ASSERT_EQ(SendMail(ann_, {.subject = "Two", .to = {kCat, kBob}}), KO_OK);
  const ApiHandle inbox = OpenInbox(bob_);
  const ApiHandle recipients = bob_.Open(KO_TYPE_RECIPIENTS, inbox);
  const uint32_t two = inbox.GoTo("Two", KO_ATTR_SUBJECT);
  EXPECT_THAT(recipients.Names(), ElementsAre("Bob Jones"));

  // A subject set through a list of stored messages stays with that handle. It survives GoTo with
  // the same id, but a handle opened by that id reads "Two", which is what is stored.
  ASSERT_EQ(inbox.Set(KO_ATTR_SUBJECT, "Only here"), KO_OK);
  inbox.GoTo(two);
  EXPECT_EQ(inbox.Text(KO_ATTR_SUBJECT), "Only here");
  const ApiHandle by_id(KoOpenFromID(bob_, two, KO_OBJECT_MESSAGE, 0));
  EXPECT_EQ(by_id.Text(KO_ATTR_SUBJECT), "Two");
  // A handle opened from an id holds a single message, so there is nothing to move on to. The id
  // of a folder does not pass for that of a message and gives a null handle.
  EXPECT_EQ(KoNext(by_id), 0U);
  EXPECT_EQ(KoOpenFromID(bob_, kInboxFolder, KO_OBJECT_MESSAGE, 0), nullptr);
}

TEST_F(MessageTest, HeaderItemsArriveAsTheyWereSet) {
  const std::vector<std::pair<uint32_t, uint32_t>> numbers = {
      {KO_ATTR_SUBJECT_CODE_PAGE, 850}, {KO_ATTR_PRIORITY, 1},
      {KO_ATTR_HEADER_FLAG_2, 1},       {KO_ATTR_HEADER_FLAG_3, 1},
      {KO_ATTR_HEADER_NUMBER_1, 70001}, {KO_ATTR_HEADER_NUMBER_6, 70006},
      {KO_ATTR_DATE, 0x630C1F},         {KO_ATTR_TIME, 0x173B3B}};
  // Each text has exactly the longest length that is taken. With the "x" that the loop appends,
  // the subject has 61 characters and is refused with KO_ERR_TEXT_TOO_LONG, and the recipient must
  // later read the 60 that were set before.
  const std::vector<std::pair<uint32_t, std::string>> texts = {
      {KO_ATTR_SUBJECT, std::string(60, 's')},
      {KO_ATTR_HEADER_TEXT_1, std::string(80, '1')},
      {KO_ATTR_HEADER_TEXT_2, std::string(60, '2')}};
  const ApiHandle message = Compose(ann_, {.subject = "Replaced", .to = {kBob}});
  for (const auto& [id, number] : numbers) ASSERT_EQ(message.Set(id, number), KO_OK) << id;
  for (const auto& [id, text] : texts) {
    ASSERT_EQ(message.Set(id, text), KO_OK) << id;
    EXPECT_EQ(message.Set(id, text + "x"), KO_ERR_TEXT_TOO_LONG) << id;
  }
  // The request is made and taken back, and the received message must show 0, not a remnant of the
  // first call.
  ASSERT_EQ(message.Set(KO_ATTR_RECEIPT_REQUESTED, 5U), KO_OK);
  ASSERT_EQ(message.Set(KO_ATTR_RECEIPT_REQUESTED, 0U), KO_OK);
  // Neither of these can be set on a message that is being composed, and the two are refused with
  // different errors.
  EXPECT_EQ(message.Set(KO_ATTR_HEADER_FLAG_1, 1U), KO_ERR_UNSUPPORTED);
  EXPECT_EQ(message.Set(KO_ATTR_MESSAGE_FLAGS, 1U), KO_ERR_FAILED);
  ASSERT_EQ(KoSend(message), KO_OK);

  const ApiHandle received = OpenInbox(bob_);
  for (const auto& [id, number] : numbers) EXPECT_EQ(received.Number(id), number) << id;
  for (const auto& [id, text] : texts) EXPECT_EQ(received.Text(id), text) << id;
  EXPECT_EQ(received.Number(KO_ATTR_RECEIPT_REQUESTED), 0U);
  // From here on the values are ones that the test did not set on the message. The location is the
  // name of the post office, and the owner of the mailbox is Bob, who received the message, not
  // Ann.
  EXPECT_EQ(received.Text(KO_ATTR_LOCATION), office_.name());
  EXPECT_EQ(received.Number(KO_ATTR_STORED_DATE), 0x650203U);
  EXPECT_EQ(received.Number(KO_ATTR_MAILBOX_OWNER), bob_.Number(KO_ATTR_USER_ID));
  EXPECT_EQ(received.Number(KO_ATTR_STORED_UNIQUE_ID), received.Number(KO_ATTR_ENTRY_UNIQUE_ID));
  EXPECT_EQ(received.Number(KO_ATTR_POST_OFFICE_UNIQUE_ID),
            bob_.Number(KO_ATTR_POST_OFFICE_UNIQUE_ID));
}

TEST_F(MessageTest, APresenceFlagTakesTheCallersValueAndClearsIt) {
  const ApiHandle message = Compose(ann_, {.subject = "Flags", .to = {kBob}});
  for (const uint32_t id :
       {KO_ATTR_RECEIPT_REQUESTED, KO_ATTR_HEADER_FLAG_2, KO_ATTR_HEADER_FLAG_3}) {
    SCOPED_TRACE(id);
    // The call gets the address of the variable and writes to it. The 5 turns the flag on, which
    // then reads as 1, and the variable itself is 0 afterwards, so a caller who passes it again
    // would pass 0.
    uint16_t flag = 5;
    ASSERT_EQ(KoSetAttribute(message, id, &flag), KO_OK);
    EXPECT_EQ(flag, 0U);
    EXPECT_EQ(message.Number(id), 1U);
  }
}

TEST_F(MessageTest, SendersGroupChangesAsAWholeOrNotAtAll) {
  const ApiHandle message = Compose(ann_, {.subject = "Group", .to = {kBob}});
  // Until a sender is set, even an empty text for KO_ATTR_ON_BEHALF_OF is refused, though the same
  // call succeeds at the end of the test. Neither refusal may disturb the author, who is still
  // Ann.
  EXPECT_EQ(message.Set(KO_ATTR_SENDER, std::string(127, 'n')), KO_ERR_TEXT_TOO_LONG);
  EXPECT_EQ(message.Set(KO_ATTR_ON_BEHALF_OF, ""), KO_ERR_FAILED);
  EXPECT_EQ(message.Text(KO_ATTR_AUTHOR), "Ann Smith");

  ASSERT_EQ(message.Set(KO_ATTR_SENDER, "Zoe Zeal"), KO_OK);
  ASSERT_EQ(message.Set(KO_ATTR_ON_BEHALF_OF, "The board"), KO_OK);
  // A second location joins the first, while a second text for KO_ATTR_ON_BEHALF_OF replaces the
  // one before it. The list therefore has "Near" and "Nearer", the display text names only the
  // first of them, and "The board" is gone.
  ASSERT_EQ(message.Set(KO_ATTR_LOCATION, "Near"), KO_OK);
  ASSERT_EQ(message.Set(KO_ATTR_LOCATION, "Nearer"), KO_OK);
  ASSERT_EQ(message.Set(KO_ATTR_ON_BEHALF_OF, "The chair"), KO_OK);
  const ApiHandle sender = ann_.Open(KO_TYPE_SENDER, message);
  EXPECT_EQ(message.TryGet(KO_ATTR_AUTHOR), KO_ERR_FAILED);
  EXPECT_EQ(sender.Text(KO_ATTR_DISPLAY_TEXT), "Zoe Zeal (The chair) at Near");
  EXPECT_THAT(ann_.Open(KO_TYPE_LOCATIONS, sender).Names(), ElementsAre("Near", "Nearer"));

  // An empty text takes the part in parentheses out again and leaves the name and the location.
  // The recipients are read as well, since changes to the sender's fields must not reach theirs.
  ASSERT_EQ(message.Set(KO_ATTR_ON_BEHALF_OF, ""), KO_OK);
  EXPECT_EQ(sender.Text(KO_ATTR_DISPLAY_TEXT), "Zoe Zeal at Near");
  EXPECT_THAT(ann_.Open(KO_TYPE_RECIPIENTS, message).Names(), ElementsAre("Bob Jones"));
}

// What a value is made of may change between the call that sizes it and the call that reads it, on
// any handle that shares the header. The read has the change, and so has the next size.
TEST_F(MessageTest, AValueChangedAfterItWasSizedIsReadAsItIsNow) {
  const ApiHandle message = Compose(ann_, {.subject = "Short", .to = {kBob, kCat}});
  ASSERT_EQ(message.Set(KO_ATTR_HEADER_CODE_PAGE, uint32_t{kCodePageAnsiLatin1}), KO_OK);
  const ApiHandle items = ann_.Open(KO_TYPE_ITEMS, message);
  ASSERT_EQ(KoCreate(items, "Caf\xE9"), KO_OK);
  const ApiHandle titles = ann_.Open(KO_TYPE_ITEMS, message);
  // The size counts the terminating zero: "A longer subject" has 16 characters and needs 17 bytes.
  const auto size_of = [](KoHandle handle, uint32_t id) {
    uint32_t size = 0;
    RequireOk(KoGetAttrSize(handle, id, &size));
    return size;
  };

  // The cases run in order, and the third reads the name that the second has set. The reader is
  // held by reference, so that each case reads through the very handle that was opened above.
  const struct {
    const char* change;
    const ApiHandle& reader;
    uint32_t id;
    std::function<KoError()> make;
    std::string after;
  } changes[] = {
      {"by the message", message, KO_ATTR_SUBJECT,
       [&] { return message.Set(KO_ATTR_SUBJECT, "A longer subject"); }, "A longer subject"},
      {"by another list", titles, KO_ATTR_NAME,
       [&] { return items.Set(KO_ATTR_NAME, "Caf\xE9 au lait"); }, "Caf\xE9 au lait"},
      {"by the session", titles, KO_ATTR_NAME,
       [&] { return ann_.Set(KO_ATTR_FORCE_CODE_PAGE, 1U); }, "Caf\x82 au lait"},
  };
  for (const auto& [change, reader, id, make, after] : changes) {
    SCOPED_TRACE(change);
    // The result is dropped on purpose. The call only has to come before the change, so that the
    // change falls between the sizing and the reading.
    size_of(reader, id);
    ASSERT_EQ(make(), KO_OK);
    std::string ample(1 << 10, '\0');
    ASSERT_EQ(KoGetAttribute(reader, id, ample.data()), KO_OK);
    EXPECT_EQ(ample.c_str(), after);
    EXPECT_EQ(size_of(reader, id), after.size() + 1);
    EXPECT_EQ(reader.Text(id), after);
  }

  const ApiHandle recipients = ann_.Open(KO_TYPE_RECIPIENTS, message);
  // The same holds for a number, changed here through a second list of the same recipients.
  size_of(recipients, KO_ATTR_ENTRY_TYPE);
  ASSERT_EQ(ann_.Open(KO_TYPE_RECIPIENTS, message).Set(KO_ATTR_ENTRY_TYPE, KO_RECIPIENT_CC), KO_OK);
  EXPECT_EQ(recipients.Number(KO_ATTR_ENTRY_TYPE), KO_RECIPIENT_CC);
}

TEST_F(MessageTest, ConversationIdTakesItsFormatFromItsLength) {
  const ApiHandle message = Compose(ann_, {.subject = "Thread", .to = {kBob}});
  const std::string given(127, 'c');
  const auto set = [&](uint32_t size) {
    return KoSetBinaryAttr(message, KO_ATTR_CONVERSATION_ID, given.data(), size);
  };
  // Of the 26 bytes the first four come back as a format of 1, and the other 22 are kept, which is
  // what substr(105) leaves of 127. With 126 bytes the format is 2 and 122 bytes follow. Lengths
  // of 3 and 127 are refused and leave the value as it was, and a length of 0 removes it.
  ASSERT_EQ(set(26), KO_OK);
  EXPECT_EQ(set(3), KO_ERR_HEADER_FULL);
  EXPECT_EQ(set(127), KO_ERR_HEADER_FULL);
  EXPECT_EQ(message.Binary(KO_ATTR_CONVERSATION_ID),
            std::string("\1\0\0\0", 4) + given.substr(105));
  ASSERT_EQ(set(0), KO_OK);
  EXPECT_THAT(message.Binary(KO_ATTR_CONVERSATION_ID), IsEmpty());
  EXPECT_EQ(KoSetBinaryAttr(message, KO_ATTR_SUBJECT, "x", 1), KO_ERR_UNKNOWN_ATTRIBUTE);

  ASSERT_EQ(set(126), KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_EQ(OpenInbox(bob_).Binary(KO_ATTR_CONVERSATION_ID),
            std::string("\2\0\0\0", 4) + given.substr(5));
}

TEST_F(MessageTest, SummariesNameTheFirstRecipientAndTheKindsOfItems) {
  const ApiHandle message = Compose(ann_, {.subject = "Sum", .blind = {kAnn}});
  // The only recipient so far is a blind one, and the summary does not give her away. The kinds
  // are five blanks, in which a kind has its fixed place, such as the third for a file.
  EXPECT_EQ(message.Text(KO_ATTR_RECIPIENT_SUMMARY), "");
  EXPECT_EQ(message.Text(KO_ATTR_ITEM_KINDS), "     ");

  ASSERT_EQ(Address(ann_, message, kCat, KO_RECIPIENT_CC), KO_OK);
  AttachItem(ann_, message, {"data.bin", "1", KO_FORMAT_FILE});
  EXPECT_EQ(message.Text(KO_ATTR_RECIPIENT_SUMMARY), "cc: Cat Young");
  EXPECT_EQ(message.Text(KO_ATTR_ITEM_KINDS), "  f  ");

  ASSERT_EQ(Address(ann_, message, kBob), KO_OK);
  AttachItem(ann_, message, {"Note", "2"});
  ASSERT_EQ(KoCreate(ann_.Open(KO_TYPE_ITEMS, message), "Without content"), KO_OK);
  // A "To" recipient goes before a cc one in the summary, even if added later. "To: Bob Jones" has
  // 13 characters, and the size of 14 includes the terminating zero. The item without content adds
  // a "?" behind the five places.
  EXPECT_EQ(message.Text(KO_ATTR_RECIPIENT_SUMMARY), "To: Bob Jones");
  EXPECT_EQ(message.Number(KO_ATTR_RECIPIENT_SUMMARY_SIZE), 14U);
  EXPECT_EQ(message.Text(KO_ATTR_ITEM_KINDS), "t f  ?");
}

TEST_F(MessageTest, ExtraFlagsOfAStoredMessageLastAndLeaveItsOtherFlags) {
  const ApiHandle message = Compose(ann_, {.subject = "Flags", .to = {kBob}});
  ASSERT_EQ(message.Set(KO_ATTR_PRIORITY, 1U), KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);
  ASSERT_EQ(OpenInbox(bob_).Set(KO_ATTR_EXTRA_FLAGS, 0xFFU), KO_OK);
  // The second value replaces the first, so a new login reads 0xA and nothing of 0xFF. The
  // priority, which is kept among the message flags, must come through both writes.
  ASSERT_EQ(OpenInbox(bob_).Set(KO_ATTR_EXTRA_FLAGS, 0xAU), KO_OK);

  const ApiSession again = office_.LogIn(kBob);
  EXPECT_EQ(OpenInbox(again).Number(KO_ATTR_EXTRA_FLAGS), 0xAU);
  EXPECT_EQ(OpenInbox(again).Number(KO_ATTR_MESSAGE_FLAGS), KO_MESSAGE_PRIORITY_1);
}

TEST_F(MessageTest, FolderListOfAnEarlierLoginOpensNoMail) {
  ASSERT_EQ(SendMail(ann_, {.subject = "Private", .to = {kBob}}), KO_OK);
  // The list belongs to Bob's login. The same session handle then logs in as Cat, and the old list
  // must not open Bob's messages for her.
  const ApiHandle folders = bob_.Open(KO_TYPE_FOLDER_SUMMARY);
  ASSERT_EQ(KoLogoutSession(bob_), KO_OK);
  ASSERT_EQ(KoLoginSession(bob_, kCat.c_str(), kUserPassword.c_str()), KO_OK);
  EXPECT_EQ(bob_.TryOpen(KO_TYPE_MESSAGES, folders).get(), nullptr);
}

}  // namespace
}  // namespace ko::test

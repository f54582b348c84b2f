/*
 * Tests the private directory, a user's own book of entries that can be copied from the public
 * directory or made by hand with an address. Such an address is followed through other entries to
 * a user or post office, and the tests check the resulting routing text, the delivery, the changes
 * of route and the text lines shown. A second fixture covers a mobile post office, whose user can
 * store mail in an outbox and move the office to another name. Handles keep a position, so many
 * steps depend on where the one before left the book.
 */
#include <string>

#include "support/filing_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class PrivateDirectoryTest : public MailTest {
 protected:
  PrivateDirectoryTest() { office_.AddEntry("Branch", 'P', nullptr, kUserPassword.c_str()); }

  KoError Copy(const std::string& name) {
    return KoAdd(book_, ann_.OpenAt(KO_TYPE_DIRECTORY, name), 0, nullptr);
  }
  KoError Make(const char* name, uint16_t kind, const char* address = nullptr) {
    return KoPrivDirCreate(book_, name, kind, nullptr, address);
  }
  // Moves the one shared handle and returns it, so an earlier result follows along to the new
  // entry. Use the result before the next call.
  const ApiHandle& At(const std::string& name) {
    book_.GoTo(name);
    return book_;
  }
  KoError AddressFromBook(KoHandle message, const std::string& name) {
    return KoAdd(ann_.Open(KO_TYPE_RECIPIENTS, message), At(name), KO_RECIPIENT_TO, nullptr);
  }

  ApiHandle book_ = ann_.Open(KO_TYPE_PRIVATE_DIRECTORY);
};

TEST_F(PrivateDirectoryTest, EntriesAddressMailThroughThePublicOnesAndNobodyElseSeesThem) {
  ASSERT_EQ(Copy(kBob), KO_OK);
  ASSERT_EQ(Copy("Branch"), KO_OK);
  ASSERT_EQ(Make("Bobby", KO_KIND_USER, kBob.c_str()), KO_OK);
  // The address gives a post office and then a name there, which comes back below as "fay at
  // Branch".
  ASSERT_EQ(Make("Far, Fay", KO_KIND_USER, "Branch fay"), KO_OK);
  // An address that leads nowhere is accepted when the entry is made, and is refused later, when
  // the entry is put on a message.
  ASSERT_EQ(Make("Lost, Lee", KO_KIND_USER, "Nowhere"), KO_OK);
  EXPECT_EQ(Make("Bobby", KO_KIND_USER), KO_ERR_DUPLICATE);
  EXPECT_EQ(Make("News", KO_KIND_BOARD), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(Make("Depot", KO_KIND_POST_OFFICE, "Bobby"), KO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(At("Far, Fay").Text(KO_ATTR_ROUTING_TEXT), "fay at Branch");
  EXPECT_EQ(At("Bobby").Text(KO_ATTR_ROUTING_TEXT), "Jones, Bob at " + office_.name());

  const ApiHandle message = Compose(ann_, {.subject = "Hello"});
  EXPECT_EQ(AddressFromBook(message, "Bobby"), KO_OK);
  // Bobby and the copy of Bob lead to the same public entry, so the second counts as a duplicate
  // although the names differ.
  EXPECT_EQ(AddressFromBook(message, kBob), KO_ERR_DUPLICATE);
  EXPECT_EQ(AddressFromBook(message, "Far, Fay"), KO_OK);
  EXPECT_EQ(AddressFromBook(message, "Lost, Lee"), KO_ERR_UNDELIVERABLE);
  ASSERT_EQ(KoSend(message), KO_OK);
  // Fay appears under the name in her address, not under the name Ann gave her entry.
  EXPECT_THAT(RecipientNames(OpenInbox(bob_), KO_RECIPIENTS_TO), ElementsAre("Bob Jones", "fay"));
  EXPECT_THAT(InboxSubjects(office_.LogIn("Branch")), ElementsAre("Hello"));

  EXPECT_THAT(bob_.Open(KO_TYPE_FILTERED_PRIVATE_DIRECTORY).Names(), IsEmpty());
  EXPECT_EQ(bob_.Open(KO_TYPE_DIRECTORY).Find("Bobby"), 0U);
}

TEST_F(PrivateDirectoryTest, CopyFollowsItsOriginalUntilEitherIsDeleted) {
  ASSERT_EQ(Copy(kBob), KO_OK);
  ASSERT_EQ(Copy(kCat), KO_OK);
  EXPECT_EQ(Copy(kCat), KO_ERR_DUPLICATE);
  // A copy takes its name and location from the original, so neither can be set in the book.
  EXPECT_EQ(At(kBob).Set(KO_ATTR_NAME, "Bobby"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(At(kBob).Set(KO_ATTR_LOCATION_NAME, "Branch"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(At(kBob).Text(KO_ATTR_LOCATION_NAME), office_.name());
  ASSERT_EQ(KoDestroy(At(kCat)), KO_OK);

  const ApiSession administrator = office_.Administrator();
  const ApiHandle original = administrator.OpenAt(KO_TYPE_DIRECTORY, kBob);
  ASSERT_EQ(original.Set(KO_ATTR_NAME, "Jones, Robert"), KO_OK);
  ASSERT_EQ(original.Set(KO_ATTR_COMMENTS, "Accounts"), KO_OK);
  // The administrator's changes reach the open book with a refresh. The single name also shows
  // that Cat's copy is gone.
  KoRefresh(book_);
  EXPECT_THAT(book_.Names(), ElementsAre("Jones, Robert"));
  EXPECT_EQ(book_.Text(KO_ATTR_COMMENTS), "Accounts");

  bob_.Close();
  ASSERT_EQ(KoDestroy(original), KO_OK);
  KoRefresh(book_);
  EXPECT_THAT(book_.Names(), IsEmpty());
}

TEST_F(PrivateDirectoryTest, ReroutingTakesTheAliasesAlongAndRefusesALoop) {
  ASSERT_EQ(Make("Depot", KO_KIND_POST_OFFICE), KO_OK);
  ASSERT_EQ(Make("Una", KO_KIND_USER), KO_OK);
  ASSERT_EQ(Make("Vic", KO_KIND_USER, "Una"), KO_OK);
  ASSERT_EQ(Make("Wes", KO_KIND_USER), KO_OK);

  // Vic is an alias of Una, so giving her a location gives him the same one.
  EXPECT_EQ(At("Una").Set(KO_ATTR_LOCATION_NAME, "Depot"), KO_OK);
  EXPECT_EQ(At("Vic").Text(KO_ATTR_LOCATION_NAME), "Depot");
  // Vic already leads to Una, so pointing Una at Vic would close a circle.
  EXPECT_EQ(At("Una").Set(KO_ATTR_ADDRESS, "Vic"), KO_ERR_LOOP);
  EXPECT_EQ(At("Depot").Set(KO_ATTR_ADDRESS, "Una"), KO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(At("Una").Set(KO_ATTR_ADDRESS, "Nobody"), KO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(At("Depot").Set(KO_ATTR_LOCATION_NAME, "Branch"), KO_OK);  // which is copied in
  // The route is followed in full: Vic leads to Una, Una is at Depot, and Depot now lies at
  // Branch.
  EXPECT_EQ(At("Vic").Text(KO_ATTR_ROUTING_TEXT), "Una at Branch");

  EXPECT_EQ(At("Una").Set(KO_ATTR_ADDRESS, "Wes"), KO_OK);
  // Una now leads to Wes, who has no location, so the one Vic had through her is gone too.
  EXPECT_EQ(At("Vic").Text(KO_ATTR_LOCATION_NAME), "");
  ASSERT_EQ(KoDestroy(At("Una")), KO_OK);
  // Deleting the target clears the alias's address rather than leaving it pointing at a missing
  // entry.
  EXPECT_EQ(At("Vic").Text(KO_ATTR_ADDRESS), "");
}

TEST_F(PrivateDirectoryTest, CopyShowsTheTextLinesOfItsOriginalAndThenItsOwn) {
  {
    const ApiSession administrator = office_.Administrator();
    const ApiHandle lines =
        administrator.OpenUnder(administrator.OpenAt(KO_TYPE_DIRECTORY, kBob), KO_TYPE_ENTRY_TEXT);
    for (const char* line : {"Room 1", "Gone", "Desk 2"}) ASSERT_EQ(KoCreate(lines, line), KO_OK);
    KoFirst(lines);
    EXPECT_EQ(lines.Set(KO_ATTR_TEXT_LINE, "Room 12"), KO_OK);
    KoNext(lines);
    EXPECT_EQ(KoDestroy(lines), KO_OK);
    // The mask keeps the top four bits of a real line id and clears the rest. Set and delete must
    // refuse the result, or a text handle could overwrite a part of the entry that is no text
    // line.
    lines.GoTo(KoFirst(lines) & 0xF0000000);  // an id that names the entry's first field
    EXPECT_EQ(lines.Set(KO_ATTR_TEXT_LINE, "Forged"), KO_ERR_FAILED);
    EXPECT_EQ(KoDestroy(lines), KO_ERR_FAILED);
  }
  ASSERT_EQ(Copy(kBob), KO_OK);
  const ApiHandle lines = ann_.Open(KO_TYPE_ENTRY_TEXT, book_);
  // The list starts on a line of the original, which Ann may read but not change. A line she
  // creates belongs to her copy and comes after those of the original.
  EXPECT_EQ(lines.Set(KO_ATTR_TEXT_LINE, "Mine"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoCreate(lines, "Likes tea"), KO_OK);
  EXPECT_THAT(lines.Texts(KO_ATTR_TEXT_LINE), ElementsAre("Room 12", "Desk 2", "Likes tea"));

  // Even a session without a login can read the public lines, but Ann's own line does not show
  // there.
  const ApiSession nobody(office_.path());
  EXPECT_THAT(nobody.OpenUnder(nobody.OpenAt(KO_TYPE_DIRECTORY, kBob), KO_TYPE_ENTRY_TEXT)
                  .Texts(KO_ATTR_TEXT_LINE),
              ElementsAre("Room 12", "Desk 2"));
  EXPECT_EQ(KoCreate(ann_.OpenUnder(ann_.Open(KO_TYPE_FOLDER_SUMMARY), KO_TYPE_ENTRY_TEXT), "x"),
            KO_ERR_NOT_PERMITTED);
}

class MobileDirectoryTest : public ApiTest {
 protected:
  // Runs before the members are destroyed, so the post office is checked while the user's session
  // is still open.
  void TearDown() override { EXPECT_THAT(CheckWholePostOffice(mobile_.path()), IsEmpty()); }

  // The order of these members matters: the session needs the post office and the book needs the
  // session, and they are destroyed in reverse.
  ApiPostOffice mobile_{"Home",
                        {{KO_OPT_USER_NAME, "Roam, Rae"},
                         {KO_OPT_USER_PASSWORD, kUserPassword.c_str()},
                         {KO_OPT_ENTRY_TEXT_LINE, "555-0100"}}};
  ApiSession rae_ = mobile_.LogIn("Roam, Rae");
  ApiHandle book_ = rae_.Open(KO_TYPE_PRIVATE_DIRECTORY);
};

TEST_F(MobileDirectoryTest, UserFindsThePostOfficeWithItsLineAndStoresMailToTheOutbox) {
  // A new mobile post office already has an entry for itself in the user's book, with the text
  // line given when it was created.
  EXPECT_THAT(book_.Names(), ElementsAre("Home"));
  EXPECT_THAT(rae_.Open(KO_TYPE_ENTRY_TEXT, book_).Texts(KO_ATTR_TEXT_LINE),
              ElementsAre("555-0100"));

  ASSERT_EQ(KoPrivDirCreate(book_, "Far, Fay", KO_KIND_USER, nullptr, nullptr), KO_OK);
  const ApiHandle message = Compose(rae_, {.subject = "From the road"});
  // The entry just created is where the book stands, so it becomes the recipient. It has neither
  // address nor location, and can still be addressed here.
  ASSERT_EQ(KoAdd(rae_.Open(KO_TYPE_RECIPIENTS, message), book_, KO_RECIPIENT_TO, nullptr), KO_OK);
  ASSERT_EQ(KoStoreToOutbox(message), KO_OK);
  const ApiHandle outbox = OpenSystemFolder(rae_, kOutboxFolder);
  EXPECT_THAT(outbox.Texts(KO_ATTR_SUBJECT), ElementsAre("From the road"));
  EXPECT_THAT(RecipientNames(outbox, KO_RECIPIENTS_TO), ElementsAre("Fay Far"));
}

TEST_F(MobileDirectoryTest, PostOfficeMovesWithItsUserAndKeepsItsPassword) {
  const ApiHandle own_entry = rae_.OpenAt(KO_TYPE_DIRECTORY, "Roam, Rae");
  // Setting the location of the user's own entry moves the post office itself, so the name must
  // belong to a known post office. The entry made next provides it.
  EXPECT_EQ(own_entry.Set(KO_ATTR_LOCATION_NAME, "Unknown"), KO_ERR_FAILED);
  ASSERT_EQ(KoPrivDirCreate(book_, "Abroad", KO_KIND_POST_OFFICE, nullptr, "Home"), KO_OK);
  ASSERT_EQ(own_entry.Set(KO_ATTR_LOCATION_NAME, "Abroad"), KO_OK);
  // The open session and handle show the move without a refresh or a new login.
  EXPECT_EQ(rae_.Text(KO_ATTR_POST_OFFICE_NAME), "Abroad");
  EXPECT_EQ(own_entry.Text(KO_ATTR_LOCATION_NAME), "Abroad");

  const ApiSession later(mobile_.path());
  EXPECT_EQ(KoLoginSession(later, "Abroad", "Guess"), KO_ERR_WRONG_PASSWORD);
  // The post office logs in under its new name with the password it had before, and the session
  // counts as that of a post office, not of a user.
  ASSERT_EQ(KoLoginSession(later, "Abroad", kAdministratorPassword.data()), KO_OK);
  EXPECT_EQ(KoLoginType(later), KO_LOGIN_POST_OFFICE);

  ASSERT_EQ(KoAdd(book_, own_entry, 0, nullptr), KO_OK);  // the way back, through her own copy
  ASSERT_EQ(book_.Set(KO_ATTR_ADDRESS, "Home"), KO_OK);
  EXPECT_EQ(mobile_.LogIn("Roam, Rae").Text(KO_ATTR_POST_OFFICE_NAME), "Home");
}

}  // namespace
}  // namespace ko::test

/*
 * Follows messages as they are forwarded from user to user, and checks which headers and items
 * travel along. A forward is made from an original, can be changed while it is unsent, and is
 * fixed by the send. Several tests therefore alter or close something between those two steps. The
 * others look at received forwards, whose enclosures can be listed but not changed, or at the
 * stored bytes, where a name could remain that the calls don't show.
 */
#include "api/caller_handle.h"
#include "messages/header/message_header.h"
#include "messages/items/item_fixture.h"
#include "support/status_matchers.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class ForwardTest : public MailTest {
 protected:
  // Takes the message on which `original` stands, and returns the forward addressed but unsent, so
  // that the test can still attach items or change the enclosures.
  static ApiHandle Forward(const ApiSession& session, KoHandle original, const std::string& subject,
                           const std::string& to) {
    ApiHandle forward = session.Open(KO_TYPE_FORWARD, original);
    RequireOk(forward.Set(KO_ATTR_SUBJECT, subject));
    RequireOk(Address(session, forward, to));
    return forward;
  }

  // Each as "sender > recipients: subject".
  static std::vector<std::string> Enclosed(const ApiSession& session, KoHandle message) {
    const ApiHandle enclosures = session.Open(KO_TYPE_ENCLOSURES, message);
    return enclosures.Collect([&] {
      // Opened anew for each enclosure, since it describes the one on which the list stands. It
      // also answers that message's subject.
      const ApiHandle sender = session.Open(KO_TYPE_SENDER, enclosures);
      std::string line = sender.Text(KO_ATTR_NAME) + " >";
      for (const std::string& name : session.Open(KO_TYPE_RECIPIENTS, enclosures).Names()) {
        line += " " + name;
      }
      return line + ": " + sender.Text(KO_ATTR_SUBJECT);
    });
  }

  // The first text has 13 characters, which together with the 3000 gives the item sizes that a
  // later test expects. first_ is built from this member, so it has to come first.
  const std::vector<MailItem> items_ = {{"note", "See the file."},
                                        {"file", NoiseText(3000), KO_FORMAT_FILE}};
  const Mail first_ = {.subject = "First", .to = {kBob}, .items = items_};
};

TEST_F(ForwardTest, AForwardOfAForwardCarriesTheAttachmentsAndBothHeaders) {
  ASSERT_EQ(SendMail(ann_, first_), KO_OK);
  const ApiHandle second = Forward(bob_, OpenInbox(bob_), "Second", kCat);
  AttachItem(bob_, second, {"remark", "For you."});
  ASSERT_EQ(KoSend(second), KO_OK);

  const ApiHandle third = Forward(cat_, OpenInbox(cat_), "Third", kAnn);
  // The nearest original comes first, and then the one that it had enclosed itself.
  const auto both = ElementsAre("Bob Jones > Cat Young: Second", "Ann Smith > Bob Jones: First");
  EXPECT_THAT(Enclosed(cat_, third), both);
  ASSERT_EQ(KoSend(third), KO_OK);

  const ApiHandle received = OpenInbox(ann_);
  EXPECT_THAT(Enclosed(ann_, received), both);
  // Ann gets her own two items back through two forwards, with the one that Bob added behind them.
  EXPECT_THAT(ReadItems(ann_, received),
              ElementsAre(items_[0], items_[1], MailItem{"remark", "For you."}));
  EXPECT_THAT(ann_.Open(KO_TYPE_ENCLOSURES, received).Numbers(KO_ATTR_ENCLOSURE_KIND),
              ElementsAre(0, 1));
}

TEST_F(ForwardTest, TheSendersOwnForwardStoresNoBlindName) {
  office_.AddUser("Hidden, Dan");
  const ApiHandle sent =
      Compose(ann_, {.subject = "First", .to = {kBob}, .blind = {"Hidden, Dan"}});
  ASSERT_EQ(KoSend(sent), KO_OK);
  // Ann's filed copy is the original here because it still knows the blind recipient. The count of
  // 2 below confirms that.
  const ApiHandle copy(KoOpenFromID(ann_, sent.Number(KO_ATTR_FILED_COPY), KO_OBJECT_MESSAGE, 0));
  ASSERT_EQ(KoSend(Forward(ann_, copy, "Second", kCat)), KO_OK);
  EXPECT_EQ(KoCount(ann_.Open(KO_TYPE_RECIPIENTS, copy)), 2U);

  const ApiHandle enclosures = cat_.OpenUnder(OpenInbox(cat_), KO_TYPE_ENCLOSURES);
  // Goes past the public calls to the stored header, because a list that merely left the name out
  // would look the same from outside.
  ASSERT_OK_AND_ASSIGN(const auto enclosed, HeaderOf(*FromCaller(enclosures)));
  ASSERT_OK_AND_ASSIGN(const RecordBuffer stored, enclosed->ReadAsStored());
  const std::string bytes(AsText(stored.Serialize()));
  // Shows that names can be found in these bytes at all, which gives the next check its meaning.
  EXPECT_THAT(bytes, HasSubstr("Jones"));
  EXPECT_THAT(bytes, Not(HasSubstr("Hidden")));
}

TEST_F(ForwardTest, AStoredEnclosureListsItsItemsButGivesNoContent) {
  ASSERT_EQ(SendMail(ann_, first_), KO_OK);
  ASSERT_EQ(KoSend(Forward(bob_, OpenInbox(bob_), "Second", kCat)), KO_OK);
  ASSERT_EQ(KoSend(Forward(cat_, OpenInbox(cat_), "Third", kAnn)), KO_OK);

  const ApiHandle enclosures = ann_.OpenUnder(OpenInbox(ann_), KO_TYPE_ENCLOSURES);
  const ApiHandle items = ann_.Open(KO_TYPE_ITEMS, enclosures);
  // The sizes come from the enclosed header. The content can't be had in any of the three ways
  // tried next: opening it, saving it to a file or copying it to a new message.
  EXPECT_THAT(items.Numbers(KO_ATTR_ITEM_SIZE), ElementsAre(13, 3000));
  EXPECT_EQ(OpenContent(items, KO_FORMAT_FILE, KO_ITEM_READ).get(), nullptr);
  std::string path = temp_.PathOf("saved");
  EXPECT_EQ(KoGetAttribute(items, KO_ATTR_ITEM_FILE, path.data()), KO_ERR_FAILED);
  EXPECT_EQ(KoAdd(ann_.OpenUnder(ann_.Open(KO_TYPE_MESSAGES), KO_TYPE_ITEMS), items, 0, nullptr),
            KO_ERR_FAILED);

  // The list stands on "Second", which encloses "First". That one is still counted, but its
  // recipients can't be opened at this depth.
  const ApiHandle inner = ann_.Open(KO_TYPE_ENCLOSURES, enclosures);
  EXPECT_EQ(KoCount(inner), 1U);
  EXPECT_EQ(ann_.TryOpen(KO_TYPE_RECIPIENTS, inner).get(), nullptr);
}

TEST_F(ForwardTest, OnlyANewMessageTakesEnclosuresAndOnlyThoseOfItsOriginal) {
  ASSERT_EQ(SendMail(ann_, first_), KO_OK);
  ASSERT_EQ(KoSend(Forward(bob_, OpenInbox(bob_), "Second", kCat)), KO_OK);
  ASSERT_EQ(SendMail(ann_, {.subject = "Unrelated", .to = {kCat}}), KO_OK);
  const ApiHandle inbox = OpenInbox(cat_);
  inbox.GoTo("Second", KO_ATTR_SUBJECT);
  // Keeps showing the enclosures of "Second" when the inbox handle moves on, and so serves as a
  // foreign source further down.
  const ApiHandle stored = cat_.Open(KO_TYPE_ENCLOSURES, inbox);
  EXPECT_EQ(KoCreate(stored, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoDestroy(stored), KO_ERR_FAILED);
  // A new message without an original has nothing to enclose.
  EXPECT_EQ(KoCreate(cat_.OpenUnder(cat_.Open(KO_TYPE_MESSAGES), KO_TYPE_ENCLOSURES), nullptr),
            KO_ERR_FAILED);

  inbox.GoTo("Unrelated", KO_ATTR_SUBJECT);
  const ApiHandle unrelated = cat_.OpenUnder(cat_.Open(KO_TYPE_FORWARD, inbox), KO_TYPE_ENCLOSURES);
  EXPECT_EQ(KoAdd(unrelated, stored, 0, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoAdd(unrelated, inbox, 0, nullptr), KO_ERR_FAILED);
  // The one enclosure is "Unrelated" itself, which the forward had from the start. Neither refused
  // call has added to it.
  EXPECT_EQ(KoCount(unrelated), 1U);

  inbox.GoTo("Second", KO_ATTR_SUBJECT);
  const ApiHandle forward = Forward(cat_, inbox, "Third", kAnn);
  const ApiHandle related = cat_.Open(KO_TYPE_ENCLOSURES, forward);
  while (KoCount(related) != 0) ASSERT_EQ(KoDestroy(related), KO_OK);
  // The list has been emptied, so what arrives is exactly what is added here: "First", without the
  // "Second" that had carried it.
  EXPECT_EQ(KoAdd(related, stored, 0, nullptr), KO_OK);
  ASSERT_EQ(KoSend(forward), KO_OK);
  EXPECT_THAT(Enclosed(ann_, OpenInbox(ann_)), ElementsAre("Ann Smith > Bob Jones: First"));
}

TEST_F(ForwardTest, SharedItemsAreCopiedOnlyByTheSendAndCannotBeRewritten) {
  ASSERT_EQ(SendMail(ann_, first_), KO_OK);
  // Clears the counts of the first send, so that the next check sees the writes of the forward
  // alone.
  faults_.Reset();
  const ApiHandle forward = Forward(bob_, OpenInbox(bob_), "Second", kCat);
  EXPECT_EQ(faults_.Count(FileOperation::kWrite, ".S0"), 0);
  EXPECT_EQ(ReadItems(bob_, forward), items_);
  // The items still belong to the original, so writing to them through the forward would change
  // Bob's received message.
  EXPECT_EQ(OpenContent(bob_.Open(KO_TYPE_ITEMS, forward), KO_FORMAT_TEXT, KO_ITEM_WRITE).get(),
            nullptr);
}

TEST_F(ForwardTest, AnOriginalInAnotherPostOfficeHasItsItemsCopied) {
  const ApiPostOffice other("Branch");
  const ApiHandle forward = Compose(ann_, {.subject = "Second", .to = {kCat}});
  {
    const ApiSession remote = other.NewUser(kBob);
    ASSERT_EQ(SendMail(remote, first_), KO_OK);
    const ApiHandle original = OpenInbox(remote);
    ASSERT_EQ(KoSetAttribute(forward, KO_ATTR_ORIGINAL_MESSAGE, original), 1);
    // Asks for a shared item, but the session of the other post office closes with this block. The
    // content can reach Cat only if it has been copied by then.
    ASSERT_EQ(KoAdd(ann_.Open(KO_TYPE_ITEMS, forward), remote.Open(KO_TYPE_ITEMS, original),
                    KO_COPY_ITEM_PLAIN_SHARED, nullptr),
              KO_OK);
  }
  ASSERT_EQ(KoSend(forward), KO_OK);
  // The source list stood on its first item, and that one was added.
  EXPECT_THAT(ReadItems(cat_, OpenInbox(cat_)), testing::Contains(items_[0]));
}

// The caller may close the other session before the send, as it may close any of its own.
TEST_F(ForwardTest, AnOriginalOfAnotherSessionIsTakenWholeOrNotAtAll) {
  // Leaves Ann with two messages: "First", which encloses nothing, and "Second", which has an
  // enclosure of its own.
  ASSERT_EQ(SendMail(cat_, {.subject = "First", .to = {kBob, kAnn}}), KO_OK);
  ASSERT_EQ(KoSend(Forward(bob_, OpenInbox(bob_), "Second", kAnn)), KO_OK);
  const ApiHandle plain = Compose(ann_, {.subject = "Plain", .to = {kCat}});
  const ApiHandle forward = Compose(ann_, {.subject = "Again", .to = {kCat}});
  ApiHandle derived;
  {
    const ApiSession other = office_.LogIn(kAnn);
    const ApiHandle inbox = OpenInbox(other);
    inbox.GoTo("Second", KO_ATTR_SUBJECT);
    // "Second" would have to bring its enclosure along. It is refused as a whole, and the count of
    // 0 shows that no half of it stays behind.
    EXPECT_EQ(KoSetAttribute(forward, KO_ATTR_ORIGINAL_MESSAGE, inbox), KO_ERR_FAILED);
    EXPECT_EQ(KoCount(ann_.Open(KO_TYPE_ENCLOSURES, forward)), 0U);
    EXPECT_EQ(ann_.TryOpen(KO_TYPE_DERIVED_MESSAGE, inbox).get(), nullptr);

    inbox.GoTo("First", KO_ATTR_SUBJECT);
    // "First" has no enclosures, so its header can be taken over completely while the other
    // session is open.
    ASSERT_EQ(KoSetAttribute(plain, KO_ATTR_ORIGINAL_MESSAGE, inbox), KO_ORIGINAL_ENCLOSED);
    derived = ann_.Open(KO_TYPE_DERIVED_MESSAGE, inbox);
    RequireOk(derived.Set(KO_ATTR_SUBJECT, "Derived"));
    RequireOk(Address(ann_, derived, kCat));
    // A null source adds the original from which the message was derived.
    ASSERT_EQ(KoAdd(ann_.Open(KO_TYPE_ENCLOSURES, derived), nullptr, 0, nullptr), KO_OK);
  }
  // The refused original has not spoilt the message, which can still be sent.
  EXPECT_EQ(KoSend(forward), KO_OK);
  EXPECT_EQ(KoSend(plain), KO_OK);
  EXPECT_EQ(KoSend(derived), KO_OK);
  const ApiHandle received = OpenInbox(cat_);
  received.GoTo("Plain", KO_ATTR_SUBJECT);
  const auto first = ElementsAre("Cat Young > Bob Jones Ann Smith: First");
  EXPECT_THAT(Enclosed(cat_, received), first);
  received.GoTo("Derived", KO_ATTR_SUBJECT);
  EXPECT_THAT(Enclosed(cat_, received), first);
}

TEST_F(ForwardTest, AnOriginalThatHasChangedItsLengthFailsTheSend) {
  ASSERT_EQ(SendMail(ann_, first_), KO_OK);
  const ApiHandle original = OpenInbox(bob_);
  const ApiHandle forward = Forward(bob_, original, "Second", kCat);
  // The subject grows from 5 to 16 characters after the forward has been made, so the header no
  // longer has the length that the forward knew.
  ASSERT_EQ(original.Set(KO_ATTR_SUBJECT, "A longer subject"), KO_OK);
  EXPECT_EQ(KoSend(forward), KO_ERR_FAILED);
  // The failure must come before delivery: Cat gets nothing, not even a forward without its
  // original.
  EXPECT_THAT(InboxSubjects(cat_), IsEmpty());
}

}  // namespace
}  // namespace ko::test

/*
 * Composes, sends, drafts and files messages through the Ko calls, and checks the returned codes
 * against what then lies in the folders of sender and recipients. A typical test composes in Ann's
 * session, changes attributes of the unsent message, calls KoSend and reads the result through the
 * recipient's session. The administrator's count of stored messages shows whether several entries
 * share one message and whether a refused send left anything behind. SetUp turns the message log
 * on, so a sent message also leaves a copy in Ann's log folder unless the message switches that
 * off or names another folder. The last test looks beneath the API, at the order of writes and
 * syncs.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "support/api_fixture.h"
#include "support/child_process.h"
#include "support/sample_bytes.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class SendTest : public MailTest {
 protected:
  void SetUp() override {
    RequireOk(office_.Administrator().Set(KO_ATTR_MESSAGE_LOG_ENABLED, 1U));
    // Ann's session was opened before the administrator changed the setting, so it is refreshed to
    // take the change in.
    KoRefresh(ann_);
  }

  // Reaches a folder by its fixed ID instead of through the folder list, and answers with the list
  // of messages in it.
  static ApiHandle OpenFixedFolder(const ApiSession& session, uint32_t folder) {
    return session.OpenUnder(ApiHandle(KoOpenFromID(session, folder, KO_OBJECT_FOLDERS, 0)),
                             KO_TYPE_MESSAGES);
  }
  uint32_t StoredMessages() { return office_.Administrator().Number(KO_ATTR_STORED_MESSAGES); }
};

TEST_F(SendTest, EveryKindOfRecipientReadsItOnceInAnotherProcess) {
  const std::string dan = "Blind, Dan";
  const std::string eve = "Blind, Eve";
  office_.AddUser(dan);
  office_.AddUser(eve);
  const Mail mail = {"Plans",
                     {kBob},
                     {kCat},
                     {dan, eve},
                     {{"Note", "See the drawing.\r\n"},
                      {"plan.bin", std::string(AsText(NoiseBytes(70'000))), KO_FORMAT_FILE}}};
  ProcessSignal sent;
  ChildProcess reader([&] {
    // The reader process is started before the mail exists and waits here until the parent has
    // sent it.
    sent.Await();
    // Pairs each reader with the names he may see. A blind recipient finds himself after the open
    // ones, but not the other blind one: Dan sees three names, without Eve.
    for (const auto& [name, sees] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {kBob, {"Bob Jones", "Cat Young"}},
             {kCat, {"Bob Jones", "Cat Young"}},
             {dan, {"Bob Jones", "Cat Young", "Dan Blind"}},
             {eve, {"Bob Jones", "Cat Young", "Eve Blind"}}}) {
      const ApiSession session = office_.LogIn(name);
      EXPECT_THAT(ReadInbox(session), ElementsAre(ReceivedMail{"Ann Smith", "Plans", mail.items}));
      const ApiHandle inbox = OpenInbox(session);
      EXPECT_EQ(inbox.Number(KO_ATTR_DATE), 0x650203U);
      EXPECT_EQ(inbox.Number(KO_ATTR_TIME), 0x0A141EU);
      EXPECT_EQ(session.Open(KO_TYPE_RECIPIENTS, inbox).Names(), sees);
      // The second way to list recipients must keep the blind names back as well. Dan's name
      // occurs once for Dan and not at all for Bob, Cat or Eve.
      const std::vector<std::string> all = ApiHandle(KoOpenRecips(inbox, 0)).Names();
      EXPECT_EQ(std::count(all.begin(), all.end(), "Dan Blind"), name == dan ? 1 : 0);
      EXPECT_EQ(std::count(all.begin(), all.end(), "Eve Blind"), name == eve ? 1 : 0);
    }
  });
  ASSERT_EQ(SendMail(ann_, mail), KO_OK);
  sent.Send();
  EXPECT_EQ(reader.Wait(), ChildEnd::kPassed);

  const ApiHandle log = OpenFixedFolder(ann_, kMessageLogFolder);
  EXPECT_THAT(ReadAllMail(ann_, log), ElementsAre(ReceivedMail{"Ann Smith", "Plans", mail.items}));
  // The sender's own copy names all four, the two blind ones included.
  EXPECT_EQ(KoCount(ann_.Open(KO_TYPE_RECIPIENTS, log)), 4U);
  // Four inbox entries and the log copy rest on a single stored message.
  EXPECT_EQ(StoredMessages(), 1U);
}

TEST_F(SendTest, SendersCopyGoesWhereHeAsksOrNowhere) {
  const ApiHandle folders = ann_.Open(KO_TYPE_FOLDERS);
  ASSERT_EQ(KoCreate(folders, "Sent"), KO_OK);
  const ApiHandle message = Compose(ann_, {.subject = "Kept", .to = {kBob}});
  // GoTo answers with the ID of the folder it found, and that ID is what the attribute takes.
  ASSERT_EQ(message.Set(KO_ATTR_SENDER_COPY_FOLDER, folders.GoTo("Sent")), KO_OK);
  ASSERT_EQ(message.Set(KO_ATTR_EXTRA_FLAGS, 9U), KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);

  const ApiHandle copy(
      KoOpenFromID(ann_, message.Number(KO_ATTR_FILED_COPY), KO_OBJECT_MESSAGE, 0));
  EXPECT_EQ(copy.Number(KO_ATTR_FOLDER_ID), KoCurrent(folders));
  EXPECT_EQ(copy.Number(KO_ATTR_MESSAGE_FLAGS), KO_MESSAGE_READ);
  EXPECT_EQ(copy.Number(KO_ATTR_EXTRA_FLAGS), 9U);
  // The extra flags belong to the sender's copy: 9 there, 0 at Bob's.
  EXPECT_EQ(OpenInbox(bob_).Number(KO_ATTR_EXTRA_FLAGS), 0U);

  // With the log switched off, the folder named above is passed over too, so this second send
  // files no copy.
  ASSERT_EQ(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U), KO_OK);
  EXPECT_EQ(KoSend(message), KO_OK);
  ASSERT_EQ(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 1U), KO_OK);
  // This is the ID of a message, not of a folder. The copy is dropped, yet the send succeeds.
  ASSERT_EQ(message.Set(KO_ATTR_SENDER_COPY_FOLDER, KoCurrent(copy)), KO_OK);
  EXPECT_EQ(KoSend(message), KO_OK) << "a copy for what is no folder is left out";
  // Three sends, one copy: the first filed it in "Sent", the second was told to keep none, and the
  // third named no folder. The log stays empty, so it does not step in when the named folder
  // fails.
  EXPECT_EQ(KoCount(ann_.Open(KO_TYPE_MESSAGES, folders)), 1U);
  EXPECT_THAT(OpenFixedFolder(ann_, kMessageLogFolder).Ids(), IsEmpty());
  EXPECT_EQ(InboxSubjects(bob_).size(), 3U);
}

TEST_F(SendTest, EntriesCarryTheFlagsOfTheirKindAndAUserNamedTwiceGetsOne) {
  const ApiHandle message = Compose(ann_, {.subject = "Urgent", .to = {kBob, kAnn}, .cc = {kCat}});
  // Bob is already a To recipient. Naming him again is refused even under another kind, and his
  // first entry stays.
  EXPECT_EQ(Address(ann_, message, kBob, KO_RECIPIENT_CC), KO_ERR_DUPLICATE);
  ASSERT_EQ(message.Set(KO_ATTR_RECEIPT_REQUESTED, 1U), KO_OK);
  ASSERT_EQ(message.Set(KO_ATTR_PRIORITY, 2U), KO_OK);
  ASSERT_EQ(KoSend(message), KO_OK);

  // Priority reaches every recipient, but the pending receipt marks To entries and not Cat's,
  // which is a CC.
  constexpr uint32_t kForTo = KO_MESSAGE_PRIORITY_ABOVE_1 | KO_MESSAGE_RECEIPT_PENDING;
  EXPECT_THAT(OpenInbox(bob_).Numbers(KO_ATTR_MESSAGE_FLAGS), ElementsAre(kForTo));
  EXPECT_THAT(OpenInbox(cat_).Numbers(KO_ATTR_MESSAGE_FLAGS),
              ElementsAre(KO_MESSAGE_PRIORITY_ABOVE_1));
  // Ann's mailbox holds two entries for this message, one in the inbox and one in the log, and
  // both carry the shared flag. Her log copy is already read and shows neither priority nor
  // receipt.
  EXPECT_THAT(OpenInbox(ann_).Numbers(KO_ATTR_MESSAGE_FLAGS),
              ElementsAre(kForTo | KO_MESSAGE_SHARED));
  EXPECT_THAT(OpenFixedFolder(ann_, kMessageLogFolder).Numbers(KO_ATTR_MESSAGE_FLAGS),
              ElementsAre(KO_MESSAGE_READ | KO_MESSAGE_SHARED));
  EXPECT_EQ(KoCount(OpenInbox(bob_)), 1U);
  EXPECT_EQ(StoredMessages(), 1U);
}

TEST_F(SendTest, RecipientsAtAnotherPostOfficeShareOneEntryInItsMailbox) {
  office_.AddEntry("Harbour", KO_LETTER_POST_OFFICE, nullptr, "Gateway7");
  office_.AddEntry("Far, Fay", KO_LETTER_USER_ELSEWHERE, "Harbour");
  office_.AddEntry("Far, Gus", KO_LETTER_USER_ELSEWHERE, "Harbour");
  // A session begun after the new entries were added; ann_ was opened before them.
  const ApiSession ann = office_.LogIn(kAnn);
  ASSERT_EQ(SendMail(ann, {.subject = "Abroad", .to = {"Far, Fay"}, .cc = {"Far, Gus"}}), KO_OK);

  const ApiSession harbour = office_.LogIn("Harbour", "Gateway7");
  // Fay and Gus are two recipients of different kinds, yet the mailbox of their post office
  // receives one entry for both.
  EXPECT_THAT(InboxSubjects(harbour), ElementsAre("Abroad"));
  const ApiHandle relayed = Compose(harbour, {.subject = "Back", .to = {kBob}});
  // The session of another post office may name a sender other than itself, as it passes on the
  // mail of its users. Ann, an ordinary user, is refused the same further below.
  ASSERT_EQ(relayed.Set(KO_ATTR_SENDER, "Fay Far"), KO_OK);
  EXPECT_EQ(KoSend(relayed), KO_OK);
  EXPECT_THAT(ReadInbox(bob_), ElementsAre(ReceivedMail{"Fay Far", "Back"}));
}

TEST_F(SendTest, DraftAndThenSendOfOneHandleAreBothWhole) {
  const ApiHandle message =
      Compose(ann_, {.subject = "Draft", .to = {kBob}, .items = {{"a", "1"}}});
  ASSERT_EQ(KoSaveDraft(message, nullptr), KO_OK);
  const uint32_t draft_length = message.Number(KO_ATTR_TEXT_LENGTH);
  // Saving the unchanged message again must not append to its text, so the length stays as after
  // the first save.
  ASSERT_EQ(KoSaveDraft(message, nullptr), KO_OK);
  EXPECT_EQ(message.Number(KO_ATTR_TEXT_LENGTH), draft_length) << "nothing piles up";
  EXPECT_THAT(InboxSubjects(bob_), IsEmpty());

  // Between draft and send a day passes and an item is added. The day shows which date the sent
  // message bears, and the item shows that the two texts are separate.
  clock_.Advance(kMillisecondsPerDay);
  AttachItem(ann_, message, {"b", "2"});
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(ReadInbox(bob_),
              ElementsAre(ReceivedMail{"Ann Smith", "Draft", {{"a", "1"}, {"b", "2"}}}));
  const ApiHandle received = OpenInbox(bob_);
  const ApiHandle draft = OpenFixedFolder(ann_, kDraftsFolder);
  // The draft keeps the single item it was saved with, although the handle has gained "b" since.
  EXPECT_EQ(ReadMail(ann_, draft), (ReceivedMail{"Ann Smith", "Draft", {{"a", "1"}}}));
  EXPECT_EQ(draft.Number(KO_ATTR_HEADER_FLAGS), KO_HEADER_UNSENT);
  EXPECT_EQ(received.Number(KO_ATTR_HEADER_FLAGS), 0U);
  // Date and conversation are settled by the first save and carried over by the send, a day later
  // on the clock.
  EXPECT_EQ(received.Number(KO_ATTR_DATE), draft.Number(KO_ATTR_DATE));
  EXPECT_EQ(received.Binary(KO_ATTR_CONVERSATION_ID), draft.Binary(KO_ATTR_CONVERSATION_ID));
  EXPECT_EQ(received.Binary(KO_ATTR_MESSAGE_ID), message.Binary(KO_ATTR_MESSAGE_ID));
}

TEST_F(SendTest, StoringInAFolderFollowsItsOptions) {
  const ApiHandle folders = ann_.Open(KO_TYPE_FOLDERS);
  ASSERT_EQ(KoCreate(folders, "Work"), KO_OK);
  const uint32_t work = folders.GoTo("Work");
  const auto store = [&](const std::string& subject, uint32_t options) {
    // No recipient is named, since storing in a folder needs none. The target is the folder on
    // which the folders handle currently stands.
    return KoStoreMessageInFolder(Compose(ann_, {.subject = subject}), folders, options);
  };
  ASSERT_EQ(store("As it came", KO_STORE_UNREAD | KO_STORE_AS_SENT), KO_OK);
  ASSERT_EQ(store("A view", KO_STORE_AS_VIEW), KO_OK);

  const ApiHandle stored = ann_.Open(KO_TYPE_MESSAGES, folders);
  EXPECT_THAT(stored.Texts(KO_ATTR_SUBJECT), ElementsAre("As it came"));
  // Stored as unread and as sent, the message carries neither the read flag nor the header's
  // unsent flag.
  EXPECT_EQ(stored.Number(KO_ATTR_MESSAGE_FLAGS), 0U);
  EXPECT_EQ(stored.Number(KO_ATTR_HEADER_FLAGS), 0U);
  // A view is listed apart from the messages, and remembers the folder that it was stored under.
  EXPECT_THAT(ann_.Open(KO_TYPE_VIEW_MESSAGES, folders).Numbers(KO_ATTR_ORIGIN_FOLDER),
              ElementsAre(work));

  // Moves the folder handle onto a message, so that the next store aims at something that is no
  // folder. It fails, and the count stays at the two stored before.
  folders.GoTo(KoCurrent(stored));
  EXPECT_EQ(store("Into a message", 0), KO_ERR_FAILED);
  EXPECT_EQ(StoredMessages(), 2U);
}

TEST_F(SendTest, StoredMessageIsPassedOnAndItsHandleStillReadsIt) {
  const std::vector<MailItem> items = {{"Note", "Hello"}};
  ASSERT_EQ(SendMail(ann_, {.subject = "Again", .to = {kBob}, .items = items}), KO_OK);
  const ApiHandle copy = OpenFixedFolder(ann_, kMessageLogFolder);
  const uint32_t length = copy.Number(KO_ATTR_TEXT_LENGTH);
  // The recipients of the first send do not count for a second one: until somebody is addressed
  // anew, there is nobody to send to.
  EXPECT_EQ(KoSend(copy), KO_ERR_NO_RECIPIENT);
  ASSERT_EQ(Address(ann_, copy, kCat), KO_OK);
  ASSERT_EQ(KoSend(copy), KO_OK);

  EXPECT_THAT(ReadInbox(cat_), ElementsAre(ReceivedMail{"Ann Smith", "Again", items}));
  // Bob, who had it the first time, does not get it again.
  EXPECT_EQ(InboxSubjects(bob_).size(), 1U);
  // Sending must not turn the handle towards the new message's text: length and items read as
  // before.
  EXPECT_EQ(copy.Number(KO_ATTR_TEXT_LENGTH), length);
  EXPECT_EQ(ReadItems(ann_, copy), items);
}

TEST_F(SendTest, NothingIsStoredWithoutARecipientOrUnderAnothersName) {
  EXPECT_EQ(SendMail(ann_, {.subject = "To nobody"}), KO_ERR_NO_RECIPIENT);

  const ApiHandle marked = Compose(ann_, {.subject = "Only named"});
  ASSERT_EQ(marked.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U), KO_OK);
  // A marked To recipient is named in the message but is nobody to deliver to, so the send finds
  // no recipient.
  ASSERT_EQ(Address(ann_, marked, kBob, KO_RECIPIENT_TO_MARKED), KO_OK);
  EXPECT_EQ(KoSend(marked), KO_ERR_NO_RECIPIENT);

  const ApiSession guest = office_.Guest();
  const ApiHandle anonymous = Compose(guest, {.subject = "From a guest", .to = {kBob}});
  EXPECT_EQ(KoSend(anonymous), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoSaveDraft(anonymous, nullptr), KO_ERR_NOT_PERMITTED);
  // The same session handle changes from guest to Cat while the message stays open. The sender was
  // set when the message was composed, so the new login gives no right to send it.
  ASSERT_EQ(KoLogoutSession(guest), KO_OK);
  ASSERT_EQ(KoLoginSession(guest, kCat.c_str(), kUserPassword.c_str()), KO_OK);
  EXPECT_EQ(KoSend(anonymous), KO_ERR_NOT_PERMITTED) << "it still says Administrator";

  const ApiHandle forged = Compose(ann_, {.subject = "Forged", .to = {kBob}});
  ASSERT_EQ(forged.Set(KO_ATTR_SENDER, "Cat Young"), KO_OK);
  EXPECT_EQ(KoSend(forged), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoStoreToOutbox(forged), KO_ERR_NOT_PERMITTED);

  const ApiHandle nameless = Compose(ann_, {.subject = "No sender", .to = {kBob}});
  // Once its type is changed, the sender's entry no longer counts as the sender, and the header is
  // refused for lacking one.
  ASSERT_EQ(ann_.Open(KO_TYPE_SENDER, nameless).Set(KO_ATTR_ENTRY_TYPE, KO_RECIPIENT_MENTION),
            KO_OK);
  EXPECT_EQ(KoSend(nameless), KO_ERR_BAD_HEADER);
  EXPECT_EQ(StoredMessages(), 0U);

  // The directory form of Ann's own name is accepted, whatever its case. That the same handle now
  // sends also shows that the refusals above did not spoil it.
  ASSERT_EQ(forged.Set(KO_ATTR_SENDER, "smith, ann"), KO_OK);
  EXPECT_EQ(KoSend(forged), KO_OK);
}

// A reply would go to the location that the sender names.
TEST_F(SendTest, ALocalSenderIsAtNoOtherPostOffice) {
  const ApiHandle elsewhere = Compose(ann_, {.subject = "From the pier", .to = {kBob}});
  ASSERT_EQ(elsewhere.Set(KO_ATTR_LOCATION, "Pier"), KO_OK);
  EXPECT_EQ(KoSend(elsewhere), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoStoreToOutbox(elsewhere), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(StoredMessages(), 0U);

  const ApiHandle here = Compose(ann_, {.subject = "From home", .to = {kBob}});
  // Naming a location is no fault in itself; it must be that of this post office.
  ASSERT_EQ(here.Set(KO_ATTR_LOCATION, office_.name()), KO_OK);
  EXPECT_EQ(KoSend(here), KO_OK);
  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("From home"));
}

TEST_F(SendTest, MessageBegunBeforeARenameIsStillTheUsersOwn) {
  const ApiHandle message = Compose(ann_, {.subject = "Old name", .to = {kBob}});
  const ApiSession administrator = office_.Administrator();
  ASSERT_EQ(administrator.OpenAt(KO_TYPE_DIRECTORY, kAnn).Set(KO_ATTR_NAME, "Baker, Ann"), KO_OK);
  // The answer 1 confirms that Ann's session has taken in the new name before the send. The
  // message was begun under the old one, so a plain comparison of the two names would refuse it.
  ASSERT_EQ(KoRefresh(ann_.Open(KO_TYPE_DIRECTORY)), 1);
  EXPECT_EQ(KoSend(message), KO_OK);
}

TEST_F(SendTest, AliasAndDelegateAreShownAndMayBeNamedAsTheSender) {
  office_.AddEntry("Chief", KO_LETTER_ALIAS, kAnn.c_str());
  // Ann admits Cat as her delegate, without which the session below could not act for her.
  ASSERT_EQ(KoAdd(ann_.Open(KO_TYPE_USER_LINKS), ann_.OpenAt(KO_TYPE_DIRECTORY, kCat),
                  KO_DELEGATE_ADMITTED, nullptr),
            KO_OK);
  // Kept in a variable because the option takes its address. Cat's session, through this token,
  // becomes the parent of a session on Ann's mailbox.
  const uint32_t token = cat_.Number(KO_ATTR_SESSION_TOKEN);
  const ApiSession delegate(
      office_.path(), {{KO_OPT_PARENT_SESSION, &token}, {KO_OPT_MAILBOX_OWNER, kAnn.c_str()}});
  const ApiSession alias = office_.LogIn("Chief");
  const auto send_as = [](const ApiSession& session, const std::string& name) {
    const ApiHandle message = Compose(session, {.subject = "Named", .to = {kBob}});
    RequireOk(message.Set(KO_ATTR_SENDER, name));
    return KoSend(message);
  };

  EXPECT_EQ(Compose(alias, {}).Text(KO_ATTR_NAME_COMMENT), "Chief");
  EXPECT_EQ(Compose(delegate, {}).Text(KO_ATTR_ON_BEHALF_OF), kCat);
  EXPECT_EQ(send_as(alias, "Chief"), KO_OK);
  EXPECT_EQ(send_as(delegate, "Cat Young"), KO_OK);
  // Neither right lends itself to the other: the alias may not name Cat, and the delegate may not
  // name the alias, though both sessions work in Ann's mailbox.
  EXPECT_EQ(send_as(alias, "Cat Young"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(send_as(delegate, "Chief"), KO_ERR_NOT_PERMITTED);
}

TEST_F(SendTest, MobileUsersNoteToHimselfStaysOnHisMachine) {
  // A post office of its own, opened with Ann's name and password. She is sender and recipient at
  // once, and the note is found without looking beyond it.
  const ApiPostOffice laptop(
      "Laptop", {{KO_OPT_USER_NAME, kAnn.c_str()}, {KO_OPT_USER_PASSWORD, kUserPassword.c_str()}});
  const ApiSession away = laptop.LogIn(kAnn);
  ASSERT_EQ(SendMail(away, {.subject = "Remember", .to = {kAnn}}), KO_OK);
  EXPECT_THAT(InboxSubjects(away), ElementsAre("Remember"));
}

// What the task callback of the next test sees and does.
struct MeddlingCallback {
  // The API takes a plain function, which can capture nothing, so what it needs and what it
  // gathers are static members. The session pointer must be set before the callback is installed.
  static uint16_t KO_CALL Call(KoTaskProgress* progress) {
    if (progress->operation != KO_TASK_SUBMIT) return 1;
    states.push_back(progress->state);
    // The context holds the handle of the message being sent. The sender is changed in mid-send,
    // after KoSend was called in Ann's name, to see whether the change slips into the mail.
    KoSetAttribute(static_cast<KoHandle>(progress->context), KO_ATTR_SENDER, "Cat Young");
    // Reads through the sending session itself while its send is still under way.
    EXPECT_THAT(InboxSubjects(*session), ElementsAre("Earlier"));
    return 1;
  }
  static inline const ApiSession* session;
  static inline std::vector<uint16_t> states;
};

TEST_F(SendTest, CallbackThatReadsMailAndChangesTheSenderSpoilsNothing) {
  ASSERT_EQ(SendMail(bob_, {.subject = "Earlier", .to = {kAnn}}), KO_OK);
  const std::vector<MailItem> items = {{"a", std::string(3000, 'a')}, {"b", "b"}};
  const ApiHandle message = Compose(ann_, {.subject = "Later", .to = {kBob}, .items = items});
  MeddlingCallback::session = &ann_;
  KoSetTaskCallBack(ann_, MeddlingCallback::Call);
  ASSERT_EQ(KoSend(message), KO_OK);

  // Bob sees Ann as the sender, so the send worked with the name it began with.
  EXPECT_THAT(ReadInbox(bob_), ElementsAre(ReceivedMail{"Ann Smith", "Later", items}));
  std::vector<uint16_t>& states = MeddlingCallback::states;
  // Repeated reports of one state are folded together: started, stepped, stepped, finished becomes
  // three states. The number of steps is thus left open.
  states.erase(std::unique(states.begin(), states.end()), states.end());
  EXPECT_THAT(states, ElementsAre(KO_TASK_STARTED, KO_TASK_STEPPED, KO_TASK_FINISHED));
}

// Nothing reaches the disk before what it depends on is safe there: the range and the number before
// the record, the record and the text before the entry, the entry before the completion.
TEST_F(SendTest, OneRecipientCostsFiveSyncsInTheOrderThatSafetyNeeds) {
  // The first send also writes free pages of the text file ahead of need.
  ASSERT_EQ(KoSend(Compose(ann_, {.subject = "First", .to = {kBob}})), KO_OK);
  const ApiHandle message =
      Compose(ann_, {.subject = "Cheap", .to = {kBob}, .items = {{"a", "1"}}});
  ASSERT_EQ(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U), KO_OK);
  // Forgets the calls of the first send and of composing, so that the list below holds those of
  // one send.
  faults_.Reset();
  ASSERT_EQ(KoSend(message), KO_OK);
  std::vector<std::string> steps;  // a run of one kind on one file counts once
  for (const FileCall& call : faults_.calls()) {
    const char* kind = call.operation == FileOperation::kWrite  ? "write "
                       : call.operation == FileOperation::kSync ? "sync "
                                                                : nullptr;
    // Six letters tell the kinds of file apart without their endings. Calls that neither write nor
    // sync give an empty step, which is skipped and does not break a run.
    const std::string step = kind != nullptr ? kind + call.name.substr(0, 6) : "";
    if (!step.empty() && (steps.empty() || steps.back() != step)) steps.push_back(step);
  }
  // In the order told above: range and number, then the record, then the text, then the entry in
  // the mailbox, then the completion. The mailbox's name varies, so its first letter is enough.
  EXPECT_THAT(steps, ElementsAre("write qvpomi", "sync qvpomi", "write qvpomi", "sync qvpomi",
                                 "write qvpoms", "sync qvpoms", testing::StartsWith("write u"),
                                 testing::StartsWith("sync u"), "write qvpomi", "sync qvpomi"));
}

}  // namespace
}  // namespace ko::test

#include <string>

#include "core/lists/record_fields.h"
#include "core/values/message_flags.h"
#include "messages/filing/stored_entry.h"
#include "store/records/store_file_reference.h"
#include "support/child_process.h"
#include "support/filing_fixture.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class FilingTest : public FilingFixture {
 protected:
  static uint32_t UnreadInInbox(const ApiSession& session) {
    return session.Open(KO_TYPE_FOLDER_SUMMARY).Number(KO_ATTR_UNREAD_COUNT);
  }
  static uint32_t FlagsOf(const ApiHandle& message) {
    return message.Number(KO_ATTR_MESSAGE_FLAGS);
  }
};

TEST_F(FilingTest, UnreadCountChangesOnlyWithTheMark) {
  Deliver("One");
  Deliver("Two");
  const ApiHandle inbox = OpenInbox(bob_);
  const struct {
    uint32_t read;
    uint32_t unread_count;
  } steps[] = {{0, 2}, {1, 1}, {1, 1}, {0, 2}, {1, 1}};
  for (const auto& step : steps) {
    ASSERT_EQ(inbox.Set(KO_ATTR_MESSAGE_FLAGS, step.read), KO_OK);
    EXPECT_EQ(FlagsOf(inbox), step.read);
    EXPECT_EQ(UnreadInInbox(office_.LogIn(kBob)), step.unread_count);
  }
}

TEST_F(FilingTest, DelegateLeavesAMarkOfHisOwnThatOnlyHeClears) {
  Deliver("One");
  ASSERT_EQ(KoAdd(bob_.Open(KO_TYPE_USER_LINKS), bob_.OpenAt(KO_TYPE_DIRECTORY, kCat), 0, nullptr),
            KO_OK);
  const uint32_t token = cat_.Number(KO_ATTR_SESSION_TOKEN);
  const ApiSession delegate(
      office_.path(), {{KO_OPT_PARENT_SESSION, &token}, {KO_OPT_MAILBOX_OWNER, kBob.c_str()}});
  const auto mark = [](const ApiSession& session, uint32_t read) {
    const ApiHandle inbox = OpenInbox(session);
    RequireOk(inbox.Set(KO_ATTR_MESSAGE_FLAGS, read));
    return FlagsOf(inbox);
  };
  EXPECT_EQ(mark(bob_, 1), KO_MESSAGE_READ);
  EXPECT_EQ(mark(delegate, 1), KO_MESSAGE_READ | KO_MESSAGE_READ_BY_DELEGATE);
  EXPECT_EQ(mark(bob_, 0), KO_MESSAGE_READ_BY_DELEGATE);
  EXPECT_EQ(mark(delegate, 0), 0U);
}

TEST_F(FilingTest, TextLivesUntilItsLastHolderDeletesItAndItsSpaceIsUsedAgain) {
  const ReceivedMail mail = Deliver("First");
  const ReceivedMail neighbour = Deliver("Other");
  const auto text_file_size = [&] { return office_.Read("qvpoms.00").size(); };
  const size_t size = text_file_size();

  const ApiHandle inbox = OpenInbox(bob_);
  const ApiHandle kept = OpenOwnFolder(bob_, "Kept");
  const ApiHandle moved = OpenOwnFolder(bob_, "Moved");
  const ApiHandle cats = OpenInbox(cat_);
  const std::string conversation = inbox.Binary(KO_ATTR_CONVERSATION_ID);
  ASSERT_EQ(CopyMessage(kept, inbox), KO_OK);
  EXPECT_EQ(FlagsOf(inbox), KO_MESSAGE_SHARED);
  EXPECT_EQ(FlagsOf(kept), KO_MESSAGE_SHARED | KO_MESSAGE_READ);
  EXPECT_EQ(kept.Binary(KO_ATTR_CONVERSATION_ID), conversation);
  ASSERT_EQ(CopyMessage(cats, inbox), KO_OK);
  EXPECT_EQ(FlagsOf(cats), KO_MESSAGE_READ);

  ASSERT_EQ(MoveMessage(moved, inbox), KO_OK);
  EXPECT_EQ(FlagsOf(moved), KO_MESSAGE_SHARED);
  EXPECT_EQ(ReadMail(bob_, inbox), neighbour);
  ASSERT_EQ(KoDestroy(kept), KO_OK);
  EXPECT_EQ(KoCurrent(kept), 0U);
  EXPECT_EQ(FlagsOf(moved), 0U);
  EXPECT_THAT(ReadAllMail(bob_, moved), ElementsAre(mail));
  ASSERT_EQ(KoDestroy(moved), KO_OK);
  EXPECT_THAT(ReadInbox(cat_), ElementsAre(mail));

  ASSERT_EQ(KoDestroy(cats), KO_OK);
  EXPECT_EQ(CountStoredMessages(office_), 1U);
  EXPECT_NE(office_.Administrator().Number(KO_ATTR_FREE_BYTES), 0U);
  const ReceivedMail next = Deliver("Third");
  EXPECT_EQ(office_.Administrator().Number(KO_ATTR_FREE_BYTES), 0U);
  EXPECT_EQ(text_file_size(), size);
  EXPECT_THAT(ReadInbox(bob_), ElementsAre(neighbour, next));
}

TEST_F(FilingTest, MoveBetweenSessionsHandsTheHoldOn) {
  const ReceivedMail mail = Deliver("Travels");
  const ApiSession bob_again = office_.LogIn(kBob);
  ASSERT_EQ(MoveMessage(OpenOwnFolder(bob_again, "Kept"), OpenInbox(bob_)), KO_OK);
  ASSERT_EQ(MoveMessage(OpenInbox(cat_), OpenOwnFolder(bob_again, "Kept")), KO_OK);
  EXPECT_THAT(ReadInbox(bob_), IsEmpty());
  EXPECT_THAT(ReadInbox(cat_), ElementsAre(mail));
  ASSERT_EQ(KoDestroy(OpenInbox(cat_)), KO_OK);
  EXPECT_EQ(CountStoredMessages(office_), 0U);
}

TEST_F(FilingTest, EntryThatAnotherSessionDeletedCountsOnceAndGoesNowhere) {
  Deliver("Twice");
  ASSERT_EQ(CopyMessage(OpenInbox(cat_), OpenInbox(bob_)), KO_OK);
  const ApiHandle kept = OpenOwnFolder(bob_, "Kept");
  const ApiHandle stale = OpenInbox(bob_);
  ASSERT_EQ(KoDestroy(OpenInbox(office_.LogIn(kBob))), KO_OK);

  EXPECT_EQ(CopyMessage(kept, stale), KO_ERR_FAILED);
  EXPECT_EQ(stale.Set(KO_ATTR_MESSAGE_FLAGS, 1U), KO_ERR_FAILED);
  EXPECT_EQ(KoDestroy(stale), KO_OK);
  EXPECT_THAT(InboxSubjects(cat_), ElementsAre("Twice"));
}

TEST_F(FilingTest, WhatCannotBeFiledIsRefusedAndStays) {
  const ReceivedMail mail = Deliver("Stays");
  const ApiHandle kept = OpenOwnFolder(bob_, "Kept");
  const ApiHandle folders = bob_.OpenAt(KO_TYPE_FOLDERS, "Kept");
  const ApiHandle inbox = OpenInbox(bob_);
  const ApiHandle fresh = Compose(bob_, {.subject = "New"});
  const ApiPostOffice elsewhere("Elsewhere");
  const ApiSession stranger = elsewhere.NewUser(kBob);

  EXPECT_EQ(MoveMessage(folders, inbox), KO_ERR_FAILED);
  EXPECT_EQ(MoveMessage(inbox, folders), KO_ERR_FAILED);
  EXPECT_EQ(MoveMessage(bob_.Open(KO_TYPE_ITEMS, fresh), inbox), KO_ERR_FAILED);
  EXPECT_EQ(MoveMessage(fresh, inbox), KO_ERR_FAILED);
  EXPECT_EQ(MoveMessage(OpenInbox(stranger), inbox), KO_ERR_FAILED);
  EXPECT_EQ(CopyMessage(kept, folders), KO_ERR_FAILED);
  EXPECT_EQ(CopyMessage(kept, fresh), KO_ERR_BAD_HEADER);
  EXPECT_EQ(KoDestroy(fresh), KO_ERR_FAILED);
  EXPECT_EQ(KoDestroy(kept), KO_ERR_FAILED);
  // A list takes any id, and a folder's must not be deleted as a message.
  kept.GoTo(KoCurrent(folders));
  EXPECT_EQ(KoDestroy(kept), KO_ERR_FAILED);

  EXPECT_THAT(ReadInbox(bob_), ElementsAre(mail));
  EXPECT_THAT(bob_.Open(KO_TYPE_FOLDERS).Names(), ElementsAre("Kept"));
}

TEST_F(FilingTest, FilingIntoAFolderThatIsGoneTakesItsHoldBack) {
  Deliver("Stays");
  const ApiHandle gone = OpenOwnFolder(cat_, "Gone");
  ASSERT_EQ(KoDestroy(cat_.OpenAt(KO_TYPE_FOLDERS, "Gone")), KO_OK);
  EXPECT_EQ(MoveMessage(gone, OpenInbox(bob_)), KO_ERR_FAILED);
  ASSERT_EQ(KoDestroy(OpenInbox(bob_)), KO_OK);
  EXPECT_EQ(CountStoredMessages(office_), 0U);
}

TEST_F(FilingTest, DeletingThroughTheRootLowersTheTotalsOfTheRealFolder) {
  Deliver("One");
  ASSERT_EQ(KoDestroy(OpenSystemFolder(bob_, kRootFolder)), KO_OK);
  EXPECT_EQ(UnreadInInbox(bob_), 0U);
}

TEST_F(FilingTest, MarkedEntryLeavesADeletionEntry) {
  Deliver("Traced");
  const RecordReference entry = {StoreFileId(bob_.Number(KO_ATTR_MAILBOX)),
                                 KoCurrent(OpenInbox(bob_))};
  const auto direct = OpenQuietly(office_.path());
  const auto open = RequireStep(StoreFileReference::Open(direct->store(), entry.file));
  RequireStep(ChangeRecord(direct->store(), entry, [](RecordCursor& record) {
    return ChangeEntryStatus(record, kMessageStatusLeavesTrace | kMessageStatusTraceAsRead,
                             FlagChange::kSet);
  }));
  ASSERT_EQ(KoDestroy(OpenInbox(bob_)), KO_OK);

  const auto fresh = RequireStep(StoreChange::Begin(direct->store(), entry.file));
  const RecordCursor trace = RequireStep(OpenRecord(direct->store(), {entry.file, entry.id + 1}));
  EXPECT_EQ(trace.type(), RecordType::kDeletionEntry);
  EXPECT_EQ(trace.flags() & kRecordUserFlags, kMessageStatusRead);
  EXPECT_EQ(RequireStep(trace.Number(FieldTag::kParent)), kInboxFolder);
  EXPECT_EQ(RequireStep(trace.Number(FieldTag::kSequenceNumber)), 1U);
  EXPECT_EQ(RequireStep(trace.Number(FieldTag::kDeletionNumber)), 2U);
}

TEST_F(FilingTest, OnlyItsPosterMovesAPostAndOnlyThoseWhoHadNotReadItCountLessUnread) {
  ASSERT_EQ(KoCreate(office_.Administrator().Open(KO_TYPE_BOARDS), "News"), KO_OK);
  const auto unread = [&](const std::string& user) {
    return office_.LogIn(user).OpenAt(KO_TYPE_BOARDS, "#News").Number(KO_ATTR_UNREAD_COUNT);
  };
  const ApiSession ann = office_.LogIn(kAnn);
  const ApiSession bob = office_.LogIn(kBob);
  for (const char* subject : {"One", "Two"}) PostOnBoard(ann, "#News", {.subject = subject});
  ASSERT_EQ(OpenBoardPosts(bob, "#News").Set(KO_ATTR_MESSAGE_FLAGS, 1U), KO_OK);
  ASSERT_EQ(unread(kCat), 2U);

  EXPECT_EQ(KoAdd(OpenInbox(bob), OpenBoardPosts(bob, "#News"), KO_POSITION_MOVE, nullptr),
            KO_ERR_NOT_PERMITTED);
  EXPECT_THAT(InboxSubjects(bob), IsEmpty());
  ASSERT_EQ(MoveMessage(OpenInbox(ann), OpenBoardPosts(ann, "#News")), KO_OK);

  EXPECT_THAT(InboxSubjects(ann), ElementsAre("One"));
  EXPECT_THAT(OpenBoardPosts(bob, "#News").Texts(KO_ATTR_SUBJECT), ElementsAre("Two"));
  EXPECT_EQ(KoCount(OpenBoardPosts(bob, "#News")), 1U);
  EXPECT_EQ(unread(kBob), 1U);
  EXPECT_EQ(unread(kCat), 1U);
}

TEST_F(FilingTest, AnotherProcessFinishesADraftAndSendsIt) {
  const std::vector<MailItem> items = {{"Text", "So far"}, {"a.bin", "\1\2\3", KO_FORMAT_FILE}};
  const Mail draft = {.subject = "Draft", .to = {kBob}, .blind = {kCat}, .items = items};
  ASSERT_EQ(KoSaveDraft(Compose(ann_, draft), nullptr), KO_OK);

  ChildProcess child([&] {
    const ApiSession ann = office_.LogIn(kAnn);
    const ApiHandle drafts = OpenSystemFolder(ann, kDraftsFolder);
    const ApiHandle message = Compose(ann, {.subject = "Final", .to = {kBob}});
    ASSERT_EQ(KoAdd(message, drafts, KO_PART_ITEMS | KO_PART_RECIPIENTS, nullptr), KO_OK);
    ASSERT_EQ(KoDestroy(drafts), KO_OK);
    AttachItem(ann, message, {"More", "The rest"});
    EXPECT_THAT(RecipientNames(message, KO_RECIPIENT_BLIND), ElementsAre("Cat Young"));
    SendWithoutCopy(message);
  });
  ASSERT_EQ(child.Wait(), ChildEnd::kPassed);

  const ReceivedMail sent = {"Ann Smith", "Final", {items[0], items[1], {"More", "The rest"}}};
  EXPECT_THAT(ReadInbox(bob_), ElementsAre(sent));
  EXPECT_THAT(ReadInbox(cat_), ElementsAre(sent));
  EXPECT_THAT(RecipientNames(OpenInbox(bob_), KO_RECIPIENTS_ALL), ElementsAre("Bob Jones"));
}

TEST_F(FilingTest, CopiedPartsGoOnAfterAFailureAndMarkedRecipientsAreAddressedAgain) {
  office_.AddUser("Gone, Dan");
  SendWithoutCopy(
      Compose(office_.LogIn(kAnn), {.subject = "All", .to = {"Gone, Dan", kBob}, .cc = {kCat}}));
  ASSERT_EQ(KoDestroy(office_.Administrator().OpenAt(KO_TYPE_DIRECTORY, "Gone, Dan")), KO_OK);
  const ApiSession bob = office_.LogIn(kBob);
  const ApiHandle inbox = OpenInbox(bob);
  ASSERT_EQ(ApiHandle(KoOpenRecips(inbox, KO_RECIPIENT_CC))
                .Set(KO_ATTR_ENTRY_TYPE, KO_RECIPIENT_CC_MARKED),
            KO_OK);

  const ApiHandle message = bob.Open(KO_TYPE_MESSAGES);
  EXPECT_EQ(KoAdd(message, inbox, KO_PART_RECIPIENTS, nullptr), KO_ERR_NO_SUCH_USER);
  EXPECT_THAT(RecipientNames(message, KO_RECIPIENT_TO), ElementsAre("Bob Jones"));
  EXPECT_THAT(RecipientNames(message, KO_RECIPIENT_CC), ElementsAre("Cat Young"));
}

TEST_F(FilingTest, SenderIsCopiedWithHisRouteInOrder) {
  const ApiHandle source = ann_.Open(KO_TYPE_MESSAGES);
  ASSERT_EQ(source.Set(KO_ATTR_SENDER, "Far Away"), KO_OK);
  for (const char* hop : {"Home", "Hub"}) ASSERT_EQ(source.Set(KO_ATTR_LOCATION, hop), KO_OK);
  const ApiHandle message = ann_.Open(KO_TYPE_MESSAGES);
  ASSERT_EQ(KoAdd(message, source, KO_PART_SENDER, nullptr), KO_OK);

  EXPECT_EQ(message.Text(KO_ATTR_SENDER), "Far Away");
  EXPECT_THAT(ann_.OpenUnder(ann_.Open(KO_TYPE_SENDER, message), KO_TYPE_LOCATIONS).Names(),
              ElementsAre("Home", "Hub"));
  EXPECT_EQ(ann_.Number(KO_ATTR_FORCE_CODE_PAGE), 0U);
}

TEST_F(FilingTest, MessageForTheOutboxLiesThereWholeAndReachesOnlyItsFolders) {
  const Mail mail = {.subject = "Waits", .to = {kBob}, .items = {{"Text", "All of it"}}};
  const ApiHandle kept = OpenOwnFolder(ann_, "Kept");
  const ApiHandle message = Compose(ann_, mail);
  ASSERT_EQ(KoAdd(ann_.Open(KO_TYPE_RECIPIENTS, message), ann_.OpenAt(KO_TYPE_FOLDERS, "Kept"),
                  KO_RECIPIENT_FOLDER, nullptr),
            KO_OK);
  ASSERT_EQ(KoStoreToOutbox(message), KO_OK);

  const ReceivedMail stored = {"Ann Smith", "Waits", mail.items};
  const ApiHandle outbox = OpenSystemFolder(ann_, kOutboxFolder);
  EXPECT_EQ(outbox.Number(KO_ATTR_EXTRA_FLAGS), KO_EXTRA_TO_BE_DELIVERED);
  EXPECT_THAT(RecipientNames(outbox, KO_RECIPIENTS_ALL), ElementsAre("Bob Jones"));
  EXPECT_THAT(ReadAllMail(ann_, outbox), ElementsAre(stored));
  EXPECT_THAT(ReadAllMail(ann_, kept), ElementsAre(stored));
  EXPECT_THAT(ReadInbox(bob_), IsEmpty());
}

}  // namespace
}  // namespace ko::test

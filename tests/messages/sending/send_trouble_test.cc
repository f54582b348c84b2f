/*
 * Sends mail while something is wrong, such as a missing or damaged mailbox, failing file calls, a
 * full text file or other processes competing for the same files, and checks what the sender is
 * told and what remains. Many tests count the stored bodies afterwards: a send that delivered
 * nothing must leave none, while a delivered one keeps its body as long as an entry needs it. Some
 * reach past the API into store files to cause the trouble. The sweep repeats one send with the
 * fault a call later each round, and the last test runs senders and a reader as separate
 * processes.
 */
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "api/caller_handle.h"
#include "core/session/session.h"
#include "platform/path.h"
#include "postoffice/bodies/text_space.h"
#include "store/indexes/file_indexes.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/record_key.h"
#include "store/indexes/tree_editing.h"
#include "store/io/file_spec.h"
#include "store/io/open_store_files.h"
#include "store/io/store_file.h"
#include "store/pages/page_layout.h"
#include "store/records/record_cursor.h"
#include "store/records/store_change.h"
#include "support/api_fixture.h"
#include "support/child_process.h"
#include "support/require_step.h"
#include "support/status_matchers.h"

namespace ko::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class SendTroubleTest : public MailTest {
 protected:
  // Asks the session for the mailbox number, so it must be called before the session is closed.
  // The path stays good afterwards.
  std::string MailboxPath(const ApiSession& session) {
    return BuildStoreFileName(office_.path(), {StoreFileId(session.Number(KO_ATTR_MAILBOX)), 0});
  }
  // Without the sender's copy, the recipients' entries alone hold the body, and the count can drop
  // to 0 with them.
  static ApiHandle ComposeWithoutCopy(const ApiSession& session, const Mail& mail) {
    ApiHandle message = Compose(session, mail);
    RequireOk(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U));
    return message;
  }
  uint32_t CountBodies() { return office_.Administrator().Number(KO_ATTR_STORED_MESSAGES); }
};

TEST_F(SendTroubleTest, AMailboxWhoseHoldsCannotBeGivenBackStaysWithThem) {
  SkipFinalCheck();
  ASSERT_EQ(SendMail(ann_, {.subject = "Kept", .to = {kBob}}), KO_OK);
  const std::string mailbox = MailboxPath(bob_);
  bob_.Close();
  const ApiSession administrator = office_.Administrator();
  const ApiSession holder = office_.Administrator();
  {
    // Another client keeps the message index locked for longer than a deletion waits.
    const auto held = RequireStep(StoreChange::Begin(
        ObjectBehind<Session>(holder)->GetPostOfficeHandle(), kMessageIndexFile));
    EXPECT_EQ(KoDestroy(administrator.OpenAt(KO_TYPE_DIRECTORY, kBob)), KO_OK);
  }
  // The user is gone from the directory although his mailbox could not be let go.
  EXPECT_EQ(
      KoMatch(administrator.Open(KO_TYPE_DIRECTORY), KO_ATTR_NAME, kBob.c_str(), KO_MATCH_EXACT),
      0U);
  // Opening for reading never creates a file, so success proves that the mailbox is still there.
  // Its hold on the body remains too, hence the count of 1.
  std::FILE* const kept = std::fopen(mailbox.c_str(), "rb");
  EXPECT_NE(kept, nullptr);
  if (kept != nullptr) std::fclose(kept);
  EXPECT_EQ(CountBodies(), 1U);
}

TEST_F(SendTroubleTest, MissingMailboxIsMissedAloneAndHoldsNothing) {
  SkipFinalCheck();
  const std::string mailbox = MailboxPath(bob_);
  bob_.Close();
  ASSERT_EQ(std::remove(mailbox.c_str()), 0);
  // The code reports the failure for Bob even though Cat, named after him, gets her copy.
  EXPECT_EQ(KoSend(ComposeWithoutCopy(ann_, {.subject = "Half", .to = {kBob, kCat}})),
            KO_ERR_UNDELIVERABLE);

  const ApiSession cat = office_.LogIn(kCat);
  EXPECT_THAT(InboxSubjects(cat), ElementsAre("Half"));
  // Cat's entry was the last to need the body. Had the failed delivery to Bob left a hold, the
  // count would stay at 1.
  ASSERT_EQ(KoDestroy(OpenInbox(cat)), KO_OK);
  EXPECT_EQ(CountBodies(), 0U);

  EXPECT_EQ(KoSend(ComposeWithoutCopy(ann_, {.subject = "None", .to = {kBob}})),
            KO_ERR_UNDELIVERABLE);
  EXPECT_EQ(CountBodies(), 0U);
}

// A sender killed in the middle of the delivery can leave the entry in some of its indexes only:
// here, in all but the one by folder.
TEST_F(SendTroubleTest, EntryThatADeliveryLeftHalfIndexedIsDeleted) {
  ASSERT_EQ(KoSend(ComposeWithoutCopy(ann_, {.subject = "Half", .to = {kBob}})), KO_OK);
  const uint32_t entry = KoFirst(OpenInbox(bob_));
  ASSERT_NE(entry, 0U);
  PostOfficeHandle& post_office = ObjectBehind<Session>(bob_)->GetPostOfficeHandle();
  const StoreFileId mailbox(bob_.Number(KO_ATTR_MAILBOX));
  {
    // The mailbox is changed inside a change of its own, which has to be committed before the
    // block ends.
    StoreChange change = RequireStep(StoreChange::Begin(post_office, mailbox));
    StoreFile& file = *RequireStep(FindOpenStoreFile(post_office, mailbox));
    const auto by_folder = RequireStep(file.indexes().Find(kMessagesByFolder));
    const RecordCursor record = RequireStep(OpenRecord(post_office, {mailbox, entry}));
    // An index key is derived from the record, so the record is read first and its key for this
    // one index then removed. The record and its other index entries stay.
    const auto key = RequireStep(KeyInIndex(by_folder->definition(), record));
    ASSERT_OK(DeleteKey(*by_folder, key.value(), entry));
    ASSERT_OK(change.Commit());
  }

  const ApiHandle summary = bob_.Open(KO_TYPE_FOLDER_SUMMARY);
  const ApiHandle threads(KoOpenThreadedMsgs(summary));
  const ApiHandle inbox = OpenInbox(bob_);
  // The two lists now disagree: the inbox, which goes by folder, is empty, while the threads still
  // show the entry.
  EXPECT_EQ(KoFirst(inbox), 0U);
  EXPECT_THAT(threads.Ids(), ElementsAre(entry));
  // The entry can be reached by its number though the list does not show it, which is how it gets
  // deleted.
  ASSERT_EQ(KoMatch(inbox, KO_ATTR_CURRENT_ITEM, &entry, 0), entry);
  // Deletion must put up with the key that is already gone and still clear the remaining indexes
  // and the body.
  EXPECT_EQ(KoDestroy(inbox), KO_OK);
  EXPECT_EQ(KoCount(inbox), 0U);
  EXPECT_THAT(threads.Ids(), IsEmpty());
  EXPECT_EQ(KoMatch(threads, KO_ATTR_RECORD_ID, &entry, 0), 0U);
  EXPECT_EQ(CountBodies(), 0U);
}

TEST_F(SendTroubleTest, CopiesDeliveredBeforeADamagedMailboxStay) {
  SkipFinalCheck();
  const std::string mailbox = MailboxPath(cat_);
  cat_.Close();
  // Spoils one byte in every 512 from the third block on: 1100 is 2 * 512 + 76, followed by 1612,
  // 2124 and so on. The first 1024 bytes stay whole.
  for (size_t offset = 1100; offset < ReadWholeFile(mailbox).size(); offset += 512) {
    FlipByte(mailbox, offset);
  }
  EXPECT_EQ(SendMail(ann_, {.subject = "Half", .to = {kBob, kCat}}), KO_ERR_UNDELIVERABLE);
  // Bob is named before Cat, and the error met at her mailbox does not take his copy back.
  EXPECT_THAT(InboxSubjects(office_.LogIn(kBob)), ElementsAre("Half"));
}

TEST_F(SendTroubleTest, FolderDeletedSinceItWasNamedGetsNothing) {
  const ApiHandle folders = ann_.Open(KO_TYPE_FOLDERS);
  ASSERT_EQ(KoCreate(folders, "Soon gone"), KO_OK);
  // Makes the new folder the current one, which KoAdd then takes as the recipient.
  folders.GoTo("Soon gone");
  const ApiHandle message = ComposeWithoutCopy(ann_, {.subject = "Lost?"});
  ASSERT_EQ(KoAdd(ann_.Open(KO_TYPE_RECIPIENTS, message), folders, KO_RECIPIENT_FOLDER, nullptr),
            KO_OK);
  // The folder goes after the message has named it, so the send itself has to notice.
  ASSERT_EQ(KoDestroy(folders), KO_OK);
  EXPECT_EQ(KoSend(message), KO_ERR_UNDELIVERABLE);
  EXPECT_EQ(CountBodies(), 0U);
}

TEST_F(SendTroubleTest, TextThatCannotBeWrittenFreesItsRangeAndARetryArrives) {
  const Mail mail = {.subject = "Retry", .to = {kBob}, .items = {{"a", "Some text"}}};
  const ApiHandle message = Compose(ann_, mail);
  // The fault lasts, so trying again within the send does not help. It is lifted before the
  // checks, which read files themselves.
  faults_.Inject({.operation = FileOperation::kRead, .file = ".S0", .times = kLasting});
  EXPECT_NE(KoSend(message), KO_OK);
  faults_.Reset();
  EXPECT_EQ(CountBodies(), 0U);
  EXPECT_THAT(InboxSubjects(bob_), IsEmpty());

  // Sends the same handle again: the failure must have left the message whole.
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(ReadInbox(bob_), ElementsAre(ReceivedMail{"Ann Smith", "Retry", mail.items}));
}

TEST_F(SendTroubleTest, AFullTextFileTurnsEverySendAwayAndTellsTheOperator) {
  const auto direct = OpenQuietly(office_.path());
  // One range as large as the whole logical space leaves no room for the text of a message. It is
  // allocated directly, without a message behind it.
  const TextRange filler =
      RequireStep(AllocateTextSpace(*direct, kLogicalSpaceSize, RangeUse::kOther));
  for (const char* subject : {"One", "Two"}) {
    EXPECT_EQ(KoSend(ComposeWithoutCopy(ann_, {.subject = subject, .to = {kBob}})),
              KO_ERR_NO_SPACE);
  }
  std::istringstream log(ReadWholeFile(JoinPath(office_.path(), "qvnft.lg")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) {
    // Keeps the log lines about the text file. Two refused sends are to give two warnings, one
    // each.
    if (line.find(" /F=qvpoms.00 ") != std::string::npos) lines.push_back(line);
  }
  EXPECT_THAT(lines, ElementsAre(testing::HasSubstr(" /S=Warn /E=Write "),
                                 testing::HasSubstr(" /S=Warn /E=Write ")));
  EXPECT_THAT(InboxSubjects(bob_), IsEmpty());
  EXPECT_EQ(CountBodies(), 0U);

  // Returns the range under the same use it was allocated for, after which a send finds room
  // again.
  ASSERT_OK(FreeTextSpace(*direct, kMessageTextFile, filler, RangeUse::kOther));
  EXPECT_EQ(SendMail(ann_, {.subject = "Three", .to = {kBob}}), KO_OK);
}

class SendSweepTest : public ApiTest, public testing::WithParamInterface<Fault> {};

TEST_P(SendSweepTest, SuccessMeansArrivalAndEarlierMailStaysReadable) {
  SkipFinalCheck();
  office_.AddUser("Smith, Ann");
  office_.AddUser("Jones, Bob");
  const std::vector<MailItem> items = {{"Note", std::string(1500, 'n')}};
  const ReceivedMail earlier = {"Ann Smith", "Earlier", items};
  const ReceivedMail later = {"Ann Smith", "Later", items};
  ASSERT_EQ(SendMail(office_.LogIn("Smith, Ann"), {"Earlier", {"Jones, Bob"}, {}, {}, items}),
            KO_OK);
  // Taken with the earlier mail already delivered, so that each round starts from the same files.
  const auto before = office_.ReadAllFiles();

  Fault fault = GetParam();
  // Each round lets the fault strike one call later. The loop ends after a round in which the send
  // was over before the fault's turn came, so every position up to there has been tried.
  for (bool struck = true; struck; ++fault.at) {
    SCOPED_TRACE(fault.at);
    office_.RestoreFiles(before);
    KoError sent = KO_OK;
    {
      const ApiSession ann = office_.LogIn("Smith, Ann");
      const ApiHandle message = Compose(ann, {"Later", {"Jones, Bob"}, {}, {}, items});
      // Injected after login and composing, so that the calls counted are those of the send.
      faults_.Inject(fault);
      sent = KoSend(message);
      // Asked before Reset, which comes ahead of the reading below so that the reader meets no
      // fault.
      struck = faults_.strikes() > 0;
      faults_.Reset();
    }
    const std::vector<ReceivedMail> inbox = ReadInbox(office_.LogIn("Jones, Bob"));
    // A send may report failure after the mail has arrived, and then the mail must be whole.
    // Success without arrival fails here, as does damage to the earlier mail.
    if (sent == KO_OK || inbox.size() > 1) {
      EXPECT_THAT(inbox, ElementsAre(earlier, later));
    } else {
      EXPECT_THAT(inbox, ElementsAre(earlier));
    }
  }
  // Guards against a sweep that passes because its fault hardly ever struck.
  EXPECT_GT(fault.at, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SendSweepTest,
    testing::Values(Fault{.operation = FileOperation::kWrite},
                    Fault{.operation = FileOperation::kWrite, .times = kLasting},
                    Fault{.operation = FileOperation::kSync, .times = kLasting}));

// Processes that wait for each other's locks need the real clock.
TEST(ConcurrentSendTest, FourSendersLoseNothingAndKeepTheirOrderWhileTheOwnerReads) {
  constexpr int kSenders = 4;
  constexpr size_t kEach = 8;
  const ApiPostOffice office;
  const auto name_of = [](int sender) { return "Sender" + std::to_string(sender); };
  office.AddUser("Owner");
  for (int sender = 0; sender < kSenders; ++sender) office.AddUser(name_of(sender));

  const auto read_and_count = [](const ApiSession& owner) {
    const std::vector<ReceivedMail> inbox = ReadInbox(owner);
    // Holds the number expected next from each sender, beginning at 0. Mail of different senders
    // may mingle, but after "0" and "1" from Sender2 his next must be "2", and the body of that
    // one reads "Sender22".
    std::map<std::string, int> next;
    for (const ReceivedMail& mail : inbox) {
      EXPECT_EQ(mail.subject, std::to_string(next[mail.sender]++));
      EXPECT_THAT(mail.items, Contains(MailItem{"Body", mail.sender + mail.subject}));
    }
    return inbox.size();
  };
  EXPECT_TRUE(RunInChildren(kSenders + 1, [&](int child) {
    // Children 0 to 3 send, and child 4 is the owner, who reads meanwhile.
    if (child == kSenders) {
      const ApiSession owner = office.LogIn("Owner");
      // An inbox with part of the mail is fine as long as its order holds. Reading stops at 32
      // messages or after 500 rounds; running out of rounds is no failure, since the full count is
      // checked once the children are done.
      for (int round = 0; round < 500 && read_and_count(owner) < kSenders * kEach; ++round) {
      }
      return;
    }
    const ApiSession sender = office.LogIn(name_of(child));
    for (size_t i = 0; i < kEach; ++i) {
      const std::string number = std::to_string(i);
      EXPECT_EQ(SendMail(sender, {number, {"Owner"}, {}, {}, {{"Body", name_of(child) + number}}}),
                KO_OK);
    }
  }));

  const ApiSession owner = office.LogIn("Owner");
  EXPECT_EQ(read_and_count(owner), kSenders * kEach);
  EXPECT_EQ(KoCount(OpenInbox(owner)), kSenders * kEach);
  // Beyond the count, the files must agree with each other after the processes have written to
  // them side by side.
  EXPECT_THAT(CheckPostOffice(office.path()), IsEmpty());
}

}  // namespace
}  // namespace ko::test

/*
 * Checks that filing a message keeps the stored totals of folders, their parents and the mirrored
 * containers equal to what the entries themselves add up to. MessageEntryTest puts a mirrored
 * folder inside another one, files mail, and recounts by walking the entries. Faults are injected
 * before, during and after the commit to see what is kept and what the answered Filing says about
 * it. BoardTotalsTest does the same for boards, where totals also depend on which user is asking.
 */
#include "core/lists/message_entry.h"

#include "core/lists/folder_containers.h"
#include "core/lists/list_fixture.h"
#include "core/values/message_flags.h"
#include "postoffice/bodies/message_records.h"
#include "store/indexes/index_search.h"
#include "store/records/containers.h"
#include "store/records/store_file_reference.h"
#include "support/child_process.h"

namespace ko::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::SizeIs;

// The size also serves as message number and unique identifier, so mails of different sizes are
// different messages.
MessageEntryFields Mail(uint32_t size, uint16_t flags = 0) {
  return {.message_number = size, .size = size, .flags = flags, .unique_id = size};
}

std::vector<RecordReference> EntriesIn(Session& session, StoreFileId mailbox, RecordId folder) {
  return *CollectRecords(session.GetPostOfficeHandle(), {mailbox, kMessagesByFolder},
                         KeyStartsWith({folder}));
}

class MessageEntryTest : public ListFixture {
 protected:
  FolderTotals WalkedTotals(Session& session) const {
    FolderTotals totals;
    // This count uses only the entries and never the stored totals, so it can be held against
    // them.
    for (const RecordReference reference : EntriesIn(session, user_.mailbox, inner_)) {
      const RecordCursor entry = *OpenRecord(session.GetPostOfficeHandle(), reference);
      const uint32_t size = *entry.Number(FieldTag::kRangeLength);
      // `unread` is 0 or 1, so multiplying by it adds the size of unread entries only.
      const uint32_t unread = (entry.flags() & kMessageStatusRead) == 0 ? 1 : 0;
      totals = {totals.count + 1, totals.size + size, totals.unread_count + unread,
                totals.unread_size + unread * size};
    }
    return totals;
  }

  // Answers what the walk found.
  FolderTotals ExpectTotalsToMatchTheEntries(Session& session) const {
    const FolderTotals walked = WalkedTotals(session);
    EXPECT_THAT(ReadFolderTotals(OpenFolder(session, inner_)), IsOkAndHolds(walked));
    EXPECT_THAT(ReadSubtreeTotals(OpenFolder(session, inner_)), IsOkAndHolds(walked));
    // The outer folder holds no entries itself: its own totals stay zero while its subtree totals
    // equal those of the inner folder. The root stays at zero as well, so raising the totals stops
    // below it.
    EXPECT_THAT(ReadSubtreeTotals(OpenFolder(session, outer_)), IsOkAndHolds(walked));
    EXPECT_THAT(ReadFolderTotals(OpenFolder(session, outer_)), IsOkAndHolds(FolderTotals()));
    EXPECT_THAT(ReadSubtreeTotals(OpenFolder(session, kRootFolder)), IsOkAndHolds(FolderTotals()));
    return walked;
  }

  const RecordId outer_ = AddFolder("Outer", kRootFolder);
  // outer_ must be declared first, as it is the parent given here. The flag makes entries of this
  // folder appear in a container of the message index too.
  const RecordId inner_ = AddFolder("Inner", outer_, kMirroredFolderFlag);
};

TEST_F(MessageEntryTest, TwoProcessesKeepEveryTotalEqualToWhatAWalkFinds) {
  constexpr uint32_t kEach = 25;
  ASSERT_TRUE(RunInChildren(2, [&](int child) {
    ReplaceClock(NativeClock());
    // Each child opens a session of its own instead of using the one inherited from the parent
    // process.
    const auto sender = OpenAsUser();
    for (uint32_t i = 0; i < kEach; ++i) {
      // Child 0 files sizes 1, 101 up to 2401 and child 1 files 2, 102 up to 2402, so no two
      // messages share a number. Nine of each 25 are already read.
      const auto mail =
          Mail(100 * i + static_cast<uint32_t>(child) + 1, i % 3 == 0 ? KO_MESSAGE_READ : 0);
      ASSERT_OK(AddMessageEntry(*sender, user_.id, inner_, mail).error);
    }
  }));

  const auto reader = OpenAsUser();
  const FolderTotals walked = ExpectTotalsToMatchTheEntries(*reader);
  // Totals and entries could agree even if some mail had been lost, so the number of entries is
  // checked too.
  EXPECT_EQ(walked.count, 2 * kEach);
  PostOfficeHandle& store = reader->GetPostOfficeHandle();
  ASSERT_OK_AND_ASSIGN(const auto shared,
                       CollectRecords(store, {kMessageIndexFile, kContainersByViewer},
                                      KeyStartsWith({reader->PostOfficeId(), user_.id, inner_})));
  // Both processes file into the same folder for the same user, and still only one container may
  // exist.
  ASSERT_THAT(shared, SizeIs(1));
  EXPECT_THAT(ReadFolderTotals(*OpenRecord(store, shared[0])), IsOkAndHolds(walked));
}

TEST_F(MessageEntryTest, AFailureBeforeTheCommitLeavesNoEntryAndNoChangedTotal) {
  // One good entry first gives totals that are not zero, so a wrong change in either direction
  // would show.
  ASSERT_OK(AddMessageEntry(session(), user_.id, inner_, Mail(10)).error);
  const auto set_parent = [&](RecordId parent) {
    return ChangeRecord(store(), {user_.mailbox, outer_},
                        [&](RecordCursor& outer) { return outer.Set(FieldTag::kParent, parent); });
  };
  // The outer folder now lies beneath its own child, so going up from the inner folder to raise
  // the totals comes round in a circle. The parent is put back afterwards because the final check
  // reads the outer folder's subtree.
  ASSERT_OK(set_parent(inner_));
  EXPECT_THAT(AddMessageEntry(session(), user_.id, inner_, Mail(20)),
              FieldsAre(0, ApiError::kLoop, false));
  ASSERT_OK(set_parent(kRootFolder));

  // The field is too long to be written, which shows only after the totals have been raised.
  MessageEntryFields oversized = Mail(30);
  oversized.conversation_id.resize(70000);
  EXPECT_THAT(AddMessageEntry(session(), user_.id, inner_, oversized),
              FieldsAre(0, ApiError::kFailed, false));
  // A failed filing must also give up its lock on the mailbox, or others could not write to it.
  EXPECT_FALSE(IsStoreFileLocked(store(), user_.mailbox));
  EXPECT_EQ(ExpectTotalsToMatchTheEntries(session()), (FolderTotals{1, 10, 1, 10}));
}

TEST_F(MessageEntryTest, AFailedCommitAnswersNoEntryButAdmitsThatItMayExist) {
  // The fault lasts until Reset, so repeating the write would not help. The last field of the
  // answer is then true: the caller cannot be sure that nothing was stored.
  faults_.Inject({.operation = FileOperation::kWrite, .file = "u0", .times = kLasting});
  const Filing filing = AddMessageEntry(session(), user_.id, inner_, Mail(10));
  faults_.Reset();
  EXPECT_THAT(filing, FieldsAre(0, ApiError::kFailed, true));
  // A new session reads the totals, so nothing remembered by the failed one can hide what is in
  // the store.
  EXPECT_EQ(ExpectTotalsToMatchTheEntries(*OpenAsUser()), FolderTotals());
}

TEST_F(MessageEntryTest, AnEntryWhoseMirroringFailsIsAnsweredBesideTheError) {
  faults_.Inject({.operation = FileOperation::kWrite, .file = "qvpomi", .times = kLasting});
  const Filing filing = AddMessageEntry(session(), user_.id, inner_, Mail(10));
  faults_.Reset();
  EXPECT_EQ(filing.error, ApiError::kFailed);
  // Here the fault is in another file than the mailbox, whose entry is already stored. The caller
  // gets its identifier together with the error and must not take the error to mean that nothing
  // was filed.
  EXPECT_THAT(EntriesIn(*OpenAsUser(), user_.mailbox, inner_),
              ElementsAre(RecordReference{user_.mailbox, filing.entry}));
}

TEST_F(MessageEntryTest, NoTotalGoesBelowZero) {
  ASSERT_OK(AddMessageEntry(session(), user_.id, inner_, Mail(10)).error);
  // The change stays open to the end of the test, and the totals are read back inside it.
  ASSERT_OK_AND_ASSIGN(auto change, StoreChange::Begin(store(), user_.mailbox));
  const auto remove = [&](int32_t count, Counted counted) {
    EXPECT_OK(AdjustFolderTotals(store(), {user_.mailbox, inner_}, -count, 25, counted));
    const ApiResult<FolderTotals> totals = ReadFolderTotals(OpenFolder(session(), inner_));
    EXPECT_THAT(ReadSubtreeTotals(OpenFolder(session(), outer_)), IsOkAndHolds(*totals));
    return *totals;
  };
  // Taking 2 from a count of 1 changes nothing at all. Taking 1 is allowed, and the size, 10 less
  // 25, then stops at 0.
  EXPECT_EQ(remove(2, Counted::kAsUnread), (FolderTotals{1, 10, 1, 10}));
  EXPECT_EQ(remove(1, Counted::kUnreadOnly), (FolderTotals{1, 10, 0, 0}));
  EXPECT_EQ(remove(1, Counted::kAsUnread), FolderTotals());
}

class BoardTotalsTest : public ListFixture {
 protected:
  RecordId AddBoard() {
    const TestEntry board = office_.AddMailboxOwner(EntryKind::kBoard, "News");
    const auto mailbox = StoreFileReference::Open(store(), board.mailbox);
    // The board was added through office_ and not through this store handle, so the directory is
    // refreshed before the board is used.
    EXPECT_OK(RefreshStoreFile(store(), kDirectoryFile));
    EXPECT_OK(ChangeRecord(store(), {board.mailbox, kInboxFolder}, [](RecordCursor& inbox) {
      return inbox.ChangeFlags(kMirroredFolderFlag, FlagChange::kSet);
    }));
    return board.id;
  }

  const RecordId board_ = AddBoard();
};

TEST_F(BoardTotalsTest, OthersPostsAreUnreadOnceAndOnesOwnIsNot) {
  EXPECT_THAT(GetBoardTotals(session(), board_), IsOkAndHolds(FolderTotals()));
  ASSERT_OK(AddMessageEntry(session(), board_, kInboxFolder, Mail(5)).error);
  // The user's own post counts towards the number and size, but not as unread.
  EXPECT_THAT(GetBoardTotalsForUser(session(), board_), IsOkAndHolds(FolderTotals{1, 5, 0, 0}));

  const auto nobody = Open();
  ASSERT_OK(AddMessageEntry(*nobody, board_, kInboxFolder, Mail(10)).error);
  ASSERT_OK(AddMessageEntry(*nobody, board_, kInboxFolder, Mail(20)).error);
  // Both of the user's sessions see that the container lags, and only one may add the difference.
  ASSERT_OK(RefreshStoreFile(store(), kMessageIndexFile));
  ASSERT_OK(FindOrCreateContainer(store(), {user_.id, board_, kInboxFolder}));
  ASSERT_OK(GetBoardTotals(session(), board_));
  // The sizes 5, 10 and 20 make 35 for three messages; the two posts by others make 30 unread.
  const FolderTotals expected = {3, 35, 2, 30};
  EXPECT_THAT(GetBoardTotalsForUser(*OpenAsUser(), board_), IsOkAndHolds(expected));
  EXPECT_THAT(GetBoardTotalsForUser(session(), board_), IsOkAndHolds(expected));
  // Asking again in the same session must not add the difference a second time.
  EXPECT_THAT(GetBoardTotalsForUser(session(), board_), IsOkAndHolds(expected));
}

TEST_F(BoardTotalsTest, AMirroringThatComesLateChangesNothing) {
  ASSERT_OK(MirrorNewMessage(session(), board_, kInboxFolder, 2, {2, 30, 2, 30}));
  ASSERT_OK(GetBoardTotalsForUser(session(), board_));
  // Mirroring 1 arrives after mirroring 2 and carries older totals. Applying them would take the
  // board back from 2 messages and 30 bytes to 1 and 10.
  ASSERT_OK(MirrorNewMessage(session(), board_, kInboxFolder, 1, {1, 10, 1, 10}));
  EXPECT_THAT(GetBoardTotalsForUser(session(), board_), IsOkAndHolds(FolderTotals{2, 30, 2, 30}));
}

TEST_F(BoardTotalsTest, APostedMessageIsFiledOnceAndHeldByThePostOffice) {
  PostOffice& post_office = session().GetPostOffice();
  MessageTextCursor text = {.text_length = 100};
  ASSERT_OK(CreateMessageRecord(post_office, text, {{FieldTag::kHolder, user_.id}}));
  // The repeated board must succeed without being recorded twice.
  for (const RecordId board : {board_, board_, board_ + 1}) {
    ASSERT_OK(PostMessageToBoard(session(), board, text.number));
  }
  EXPECT_EQ(PostMessageToBoard(session(), board_, text.number + 1), ApiError::kFailed);

  ASSERT_OK_AND_ASSIGN(const auto message, FindMessageRecord(post_office, text.number));
  EXPECT_THAT(message.Numbers(FieldTag::kPostedBoard),
              IsOkAndHolds(ElementsAre(board_, board_ + 1)));
  // The post office becomes a holder once, beside the user, however many boards the message is
  // posted to.
  EXPECT_THAT(message.Numbers(FieldTag::kHolder),
              IsOkAndHolds(ElementsAre(user_.id, session().PostOfficeId())));
  ASSERT_OK_AND_ASSIGN(const auto mailbox,
                       StoreFileReference::Open(store(), office_.own_entry().mailbox));
  EXPECT_THAT(EntriesIn(session(), mailbox.id(), kInboxFolder), SizeIs(1));
}

}  // namespace
}  // namespace ko::test

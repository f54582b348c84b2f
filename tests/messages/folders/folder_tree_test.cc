#include <optional>
#include <string>
#include <utility>

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "messages/folders/folder_fixture.h"
#include "postoffice/bodies/message_records.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

// The totals, holders and bodies that each test leaves are for the final check to judge.
class FolderTreeTest : public FolderTest {
 protected:
  static constexpr char kWork[] = "Work(plan Old(memo Older(note)))";

  void SetUp() override {
    Store("plan", work_);
    Store("memo", old_);
    Store("note", MakeFolder("Older", old_));
  }

  KoError Add(uint32_t parent, uint32_t folder, uint32_t position) const {
    return KoAdd(Children(parent), Folder(folder), position, nullptr);
  }

  // For damage that no call can do.
  void Overwrite(RecordReference record, FieldTag tag, uint32_t value) {
    RequireStep(ChangeRecord(BobsSession().GetPostOfficeHandle(), record,
                             [&](RecordCursor& cursor) { return cursor.Set(tag, value); }));
  }
  RecordReference InMailbox(uint32_t id) { return {BobsSession().MailboxFileId(), id}; }
  Session& BobsSession() { return dynamic_cast<Session&>(*reinterpret_cast<Handle*>(bob_.get())); }

  const uint32_t home_ = MakeFolder("Home");
  const uint32_t work_ = MakeFolder("Work");
  const uint32_t old_ = MakeFolder("Old", work_);
};

TEST_F(FolderTreeTest, MoveTakesTheWholeSubtreeAndItsTotalsAlong) {
  const ApiHandle in_home = Children(home_);
  ASSERT_EQ(KoMove(in_home, Folder(old_), 0, nullptr), KO_OK);
  EXPECT_EQ(KoCurrent(in_home), old_);
  EXPECT_EQ(in_home.Number(KO_ATTR_TOTAL_MESSAGE_COUNT), 2U);
  EXPECT_EQ(in_home.Number(KO_ATTR_TOTAL_UNREAD_COUNT), 2U);
  EXPECT_EQ(Folder(work_).Number(KO_ATTR_TOTAL_MESSAGE_COUNT), 3U);
  EXPECT_EQ(Outline(), "Home(Old(memo Older(note))) Work(plan)");
}

TEST_F(FolderTreeTest, CopyOutlivesItsOriginalAndTheLastDeletionFreesTheMail) {
  ASSERT_EQ(Add(home_, work_, 0), KO_OK);
  EXPECT_EQ(Outline(), std::string("Home(") + kWork + ") " + kWork);
  ASSERT_EQ(KoDestroy(Folder(work_)), KO_OK);
  EXPECT_EQ(Outline(), std::string("Home(") + kWork + ")");
  EXPECT_THAT(CheckWholePostOffice(office_.path()), IsEmpty());

  ASSERT_EQ(KoDestroy(Folder(home_)), KO_OK);
  EXPECT_EQ(Outline(), "");
  EXPECT_EQ(office_.Administrator().Number(KO_ATTR_STORED_MESSAGES), 0U);
}

TEST_F(FolderTreeTest, AnyOtherPositionCopiesTheFoldersAndMovesTheMail) {
  ASSERT_EQ(Add(home_, work_, 1), KO_OK);
  EXPECT_EQ(Outline(), std::string("Home(") + kWork + ") Work(Old(Older()))");
}

TEST_F(FolderTreeTest, FolderGoesNeitherBeneathItselfNorBesideItself) {
  for (const uint32_t position : {0U, KO_POSITION_MOVE}) {
    EXPECT_EQ(Add(work_, work_, position), KO_ERR_FOLDER_BENEATH_ITSELF);
    EXPECT_EQ(Add(old_, work_, position), KO_ERR_FOLDER_BENEATH_ITSELF);
    EXPECT_EQ(Add(old_, kUserFoldersRoot, position), KO_ERR_FOLDER_BENEATH_ITSELF);
    EXPECT_EQ(Add(old_, kRootFolder, position), KO_ERR_FOLDER_BENEATH_ITSELF);
    EXPECT_EQ(Add(work_, old_, position), KO_ERR_DUPLICATE);
  }
  EXPECT_EQ(Outline(), std::string("Home() ") + kWork);
}

TEST_F(FolderTreeTest, FolderOfAnotherMailboxOrPostOfficeIsRefused) {
  // The second user there has a mailbox of the same number as Bob's.
  const ApiPostOffice branch("Branch");
  branch.AddUser(kAnn);
  const ApiSession namesake = branch.NewUser(kBob);
  for (const ApiSession* other : {&std::as_const(ann_), &namesake}) {
    const ApiHandle drafts = other->OpenAt(KO_TYPE_TOP_FOLDERS, "Drafts");
    EXPECT_EQ(KoAdd(Children(home_), drafts, 0, nullptr), KO_ERR_FAILED);
    EXPECT_EQ(KoMove(Children(home_), drafts, 0, nullptr), KO_ERR_FAILED);
  }
  EXPECT_EQ(Outline(home_), "");
}

TEST_F(FolderTreeTest, SystemFolderIsTakenOverInsteadOfDoubled) {
  Store("sketch", kDraftsFolder);
  EXPECT_EQ(MakeFolder("Drafts"), kDraftsFolder);
  EXPECT_EQ(KoCreate(Children(kUserFoldersRoot), "Inbox"), KO_ERR_DUPLICATE);
  const ApiHandle top = bob_.Open(KO_TYPE_TOP_FOLDERS);
  EXPECT_EQ(KoCreate(top, "Work"), KO_ERR_DUPLICATE);
  EXPECT_EQ(KoCreate(top, "Drafts"), KO_OK);
  EXPECT_EQ(KoCurrent(top), kDraftsFolder);

  // A copy that takes over its own source is a move.
  EXPECT_EQ(Add(kUserFoldersRoot, kDraftsFolder, 0), KO_OK);
  EXPECT_EQ(Outline(), std::string("Drafts(sketch) Home() ") + kWork);

  ASSERT_EQ(bob_.Set(KO_ATTR_FOLDER_NAME_CHECK, 1), KO_OK);
  for (const char* name : {"Drafts", "Trash"}) {
    EXPECT_EQ(KoCreate(Children(home_), name), KO_ERR_NOT_PERMITTED);
  }
}

TEST_F(FolderTreeTest, DeletedSystemFolderIsEmptiedAndGoesBackToTheTop) {
  Store("sketch", kDraftsFolder);
  ASSERT_EQ(Add(old_, kDraftsFolder, KO_POSITION_MOVE), KO_OK);
  ASSERT_EQ(KoDestroy(Folder(work_)), KO_OK);
  EXPECT_EQ(Folder(kDraftsFolder).Number(KO_ATTR_FOLDER_ID), kRootFolder);
  EXPECT_EQ(Outline(kDraftsFolder), "");

  Store("another", kDraftsFolder);
  EXPECT_EQ(KoDestroy(bob_.OpenAt(KO_TYPE_TOP_FOLDERS, "Drafts")), KO_ERR_FAILED);
  EXPECT_EQ(KoDestroy(Folder(kDraftsFolder)), KO_ERR_DUPLICATE);
  EXPECT_EQ(Outline(kDraftsFolder), "");
}

TEST_F(FolderTreeTest, NothingIsDeletedWithAnEssentialFolder) {
  ASSERT_EQ(Add(work_, kOutboxFolder, KO_POSITION_MOVE), KO_OK);
  for (const uint32_t folder :
       {kRootFolder, kInboxFolder, kOutboxFolder, kUserFoldersRoot, work_}) {
    EXPECT_EQ(KoDestroy(Folder(folder)), KO_ERR_NOT_PERMITTED);
  }
  EXPECT_EQ(Outline(), "Home() Work(plan Old(memo Older(note)) Outbox())");
}

TEST_F(FolderTreeTest, ViewsGoWithTheFolderThatTheyWereStoredFrom) {
  Store("of old", old_, KO_STORE_AS_VIEW);
  Store("of home", home_, KO_STORE_AS_VIEW);
  EXPECT_EQ(KoCount(bob_.OpenUnder(Folder(old_), KO_TYPE_VIEW_MESSAGES)), 1U);
  ASSERT_EQ(KoDestroy(Folder(work_)), KO_OK);
  EXPECT_EQ(Outline(kViewsFolder), "of home");
}

TEST_F(FolderTreeTest, MailThatArrivesDuringADeletionIsNotLeftWithoutAFolder) {
  const ApiSession elsewhere = office_.LogIn(kBob);
  const ApiHandle home = elsewhere.OpenAt(KO_TYPE_FOLDERS, "Home");
  const ApiHandle doomed = Folder(home_);
  std::optional<KoError> late;
  faults_.BeforeEachCall([&](const FileCall& call) {
    if (call.operation != FileOperation::kLock || late) return;
    late = KoSaveDraft(Compose(elsewhere, {.subject = "late"}), home);
  });
  EXPECT_EQ(KoDestroy(doomed), KO_OK);
  faults_.BeforeEachCall({});
  EXPECT_EQ(late, KO_OK);
  EXPECT_EQ(Outline(), kWork);
}

TEST_F(FolderTreeTest, ParentsThatLoopEndEveryOperation) {
  SkipFinalCheck();
  Overwrite(InMailbox(work_), FieldTag::kParent, old_);
  EXPECT_EQ(Add(old_, home_, KO_POSITION_MOVE), KO_ERR_LOOP);
  EXPECT_EQ(Add(home_, work_, 0), KO_ERR_LOOP);
  EXPECT_EQ(KoDestroy(Folder(work_)), KO_ERR_LOOP);
}

TEST_F(FolderTreeTest, FailedWriteOfAMoveIsReportedAndChangesNothing) {
  const ApiHandle in_home = Children(home_);
  const ApiHandle old = Folder(old_);
  faults_.Inject({.operation = FileOperation::kWrite, .file = "u0", .times = kLasting});
  EXPECT_NE(KoMove(in_home, old, 0, nullptr), KO_OK);
  faults_.Reset();
  const ApiSession afresh = office_.LogIn(kBob);
  EXPECT_THAT(afresh.OpenUnder(afresh.OpenAt(KO_TYPE_FOLDERS, "Work"), KO_TYPE_FOLDERS).Names(),
              Contains("Old"));
}

TEST_F(FolderTreeTest, CheckerFindsEachKindOfDisagreement) {
  const uint32_t entry = Store("marked", home_);
  const RecordReference body =
      RequireStep(FindMessageRecord(BobsSession().GetPostOffice(),
                                    Messages(home_).Number(KO_ATTR_MESSAGE_NUMBER)))
          .reference();
  const struct {
    RecordReference record;
    FieldTag tag;
    uint32_t value;
    const char* fault;
  } kCases[] = {
      {InMailbox(home_), FieldTag::kUnreadCount, 0, "but holds 1 messages"},
      {InMailbox(work_), FieldTag::kSubtreeSize, 1, "the subtree of folder"},
      {InMailbox(work_), FieldTag::kParent, old_, "not beneath the root"},
      {InMailbox(entry), FieldTag::kParent, entry, "lies in no folder"},
      {InMailbox(entry), FieldTag::kMessageNumber, 999, "the body is gone"},
      {InMailbox(entry), FieldTag::kMessageUniqueId, 7, "other unique ids"},
      {body, FieldTag::kHolder, ann_.Number(KO_ATTR_USER_ID), "held 0 times"},
      {body, FieldTag::kHolder, ann_.Number(KO_ATTR_USER_ID), "has no entry for it"},
      {body, FieldTag::kRangeOffset, 8, "overlaps"},
  };
  for (const auto& damage : kCases) {
    const uint32_t sound = RequireStep(
        ReadRecordNumber(BobsSession().GetPostOfficeHandle(), damage.record, damage.tag));
    Overwrite(damage.record, damage.tag, damage.value);
    EXPECT_THAT(CheckWholePostOffice(office_.path()), Contains(HasSubstr(damage.fault)));
    Overwrite(damage.record, damage.tag, sound);
  }
}

}  // namespace
}  // namespace ko::test

#include "postoffice/mailbox_files.h"

#include <set>

#include "postoffice/creation/post_office_setup.h"
#include "postoffice/folder_flags.h"
#include "postoffice/settings.h"
#include "store/current_time.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "store/records/store_file_reference.h"
#include "support/post_office_fixture.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

class MailboxFilesTest : public PostOfficeTest {
 protected:
  uint32_t Value(RecordReference record, FieldTag tag) {
    return RequireStep(GetRecordValue(store_, record, tag));
  }

  std::unique_ptr<PostOffice> post_office_ = office_.Open();
  PostOfficeHandle& store_ = post_office_->store();
};

TEST_F(MailboxFilesTest, ANewMailboxIsStampedForItsOwner) {
  const TestEntry board = office_.AddMailboxOwner(EntryKind::kBoard, "News");
  const TestEntry user = office_.AddUser("Bob");
  EXPECT_EQ(board.mailbox, StoreFileId::Mailbox(102));
  const uint32_t unique_id = Value(kPostOfficeRecord, FieldTag::kUniqueId);

  std::set<uint32_t> folder_ids;
  for (const TestEntry& owner : {board, user}) {
    ASSERT_OK_AND_ASSIGN(const auto file, StoreFileReference::Open(store_, owner.mailbox));
    EXPECT_EQ(Value({owner.mailbox, kFileRecord}, FieldTag::kHolder), owner.id);
    EXPECT_EQ(Value({owner.mailbox, kFileRecord}, FieldTag::kSecondUniqueId), unique_id);
    EXPECT_EQ(Value({owner.mailbox, kHeaderRecord}, FieldTag::kFileCreationTime), CurrentDate());
    for (const RecordId folder : kNamedFolders) {
      EXPECT_EQ(Value({owner.mailbox, folder}, FieldTag::kUniqueId), unique_id);
      folder_ids.insert(Value({owner.mailbox, folder}, FieldTag::kMessageUniqueId));
    }
    ASSERT_OK_AND_ASSIGN(const auto flags, GetRecordFlags(store_, {owner.mailbox, kInboxFolder}));
    EXPECT_EQ((flags & kMirroredFolderFlag) != 0, owner.id == board.id);
  }
  EXPECT_EQ(folder_ids.size(), 2 * kNamedFolders.size());
}

TEST_F(MailboxFilesTest, ACounterThatFellBehindOverwritesNoMailbox) {
  const std::string administrator = office_.Read("u0000065.00");
  office_.Write("u0000066.42", "a later generation");
  office_.SetField(kPostOfficeRecord, FieldTag::kLastMailbox, 0U);
  EXPECT_THAT(CreateMailboxFile(*post_office_), IsOkAndHolds(StoreFileId::Mailbox(0x67)));
  EXPECT_EQ(Value(kPostOfficeRecord, FieldTag::kLastMailbox), 0x03000067);
  EXPECT_EQ(office_.Read("u0000065.00"), administrator);
  ASSERT_OK(RemoveStoreFiles(*post_office_, StoreFileId::Mailbox(0x66)));

  for (const uint32_t last : {100U, 0x02FFFFFFU, 0x03FFFFFFU, 0x83000001U}) {
    office_.SetField(kPostOfficeRecord, FieldTag::kLastMailbox, last);
    EXPECT_THAT(CreateMailboxFile(*post_office_), FailsWith(Status::kRecordUnusable)) << last;
  }
}

TEST_F(MailboxFilesTest, AFailedCreationLeavesNoFile) {
  const std::vector<std::string> before = ListDirectory(office_.path());
  for (int write = 1;; ++write) {
    const auto creator = office_.Open();
    faults_.Inject(
        {.operation = FileOperation::kWrite, .file = "u0", .at = write, .times = kLasting});
    const Result<StoreFileId> mailbox = CreateMailboxFile(*creator);
    ASSERT_EQ(mailbox.ok(), faults_.strikes() == 0) << write;
    faults_.Reset();
    if (mailbox.ok()) break;
    ASSERT_EQ(ListDirectory(office_.path()), before) << write;
  }
}

TEST_F(MailboxFilesTest, RemovesEveryGenerationOfAFileThatNobodyUses) {
  const StoreFileId mailbox = office_.AddUser("Bob").mailbox;
  office_.Write("u0000066.99", "");
  ASSERT_OK(OpenMailboxFile(store_, mailbox));
  ASSERT_OK(LockStoreFile(store_, mailbox));
  EXPECT_EQ(RemoveStoreFiles(*post_office_, mailbox), Status::kFileStillLocked);
  EXPECT_EQ(RemoveStoreFiles(*office_.Open(), mailbox), Status::kSharingViolation);
  EXPECT_TRUE(office_.Has("u0000066.00"));

  ASSERT_OK(UnlockStoreFile(store_, mailbox));
  ASSERT_OK(RemoveStoreFiles(*post_office_, mailbox));
  EXPECT_THAT(StoreFileExists(office_.path(), mailbox), IsOkAndHolds(false));
}

}  // namespace
}  // namespace ko::test

/*
 * Opens, locks, refreshes and closes store files and mailboxes through a post office handle, and
 * checks who keeps a file open and in which mode. A file stays open as long as a reference or a
 * lock needs it, and what one handle commits is seen by another after a refresh. Read-only
 * sessions are covered too: they can have a mailbox open for writing, for administration or for a
 * single change.
 */
#include "store/records/containers.h"

#include "store/indexes/index_maintenance.h"
#include "store/records/record_calls.h"
#include "store/records/store_file_reference.h"
#include "support/record_fixture.h"

namespace ko::test {
namespace {

class ContainersTest : public RecordTest {
 protected:
  bool IsOpen(StoreFileId file) { return post_office_.open_files().Find(file) != nullptr; }
};

TEST_F(ContainersTest, FileStaysOpenWhileAnyReferenceOrLockHoldsIt) {
  ASSERT_OK_AND_ASSIGN(auto first, StoreFileReference::Open(post_office_, kDictionaryFile));
  ASSERT_OK_AND_ASSIGN(auto second, StoreFileReference::Open(post_office_, kDictionaryFile));
  ASSERT_OK_AND_ASSIGN(auto change, StoreChange::Begin(post_office_, kDictionaryFile));

  // The move gives up the reference that first had and takes over the one of second, so one
  // reference and the lock of change remain.
  first = std::move(second);
  // The refused Close() keeps the reference, which is why it can be closed again after the commit.
  EXPECT_EQ(first.Close(), Status::kFileStillLocked);
  EXPECT_TRUE(IsStoreFileLocked(post_office_, kDictionaryFile));

  ASSERT_OK(change.Commit());
  EXPECT_OK(first.Close());
  EXPECT_FALSE(IsOpen(kDictionaryFile));
}

TEST_F(ContainersTest, RefusesTheWrongKindOfFileOrState) {
  const StoreFileId mailbox = CreateMailbox(post_office_, 1);
  EXPECT_EQ(OpenStoreFile(post_office_, mailbox), Status::kBadArgument);
  EXPECT_EQ(OpenMailboxFile(post_office_, kDirectoryFile), Status::kBadArgument);
  EXPECT_EQ(LockStoreFile(post_office_, mailbox), Status::kFileNotOpen);
  EXPECT_EQ(CloseStoreFileForAdmin(post_office_, mailbox), Status::kUnlockFailed);
  EXPECT_EQ(FlushStoreFile(post_office_, kDirectoryFile), Status::kNotLocked);
  EXPECT_EQ(AbandonStoreFileLock(post_office_, kDirectoryFile), Status::kNotLocked);

  ASSERT_OK(OpenStoreFile(post_office_, kMessageTextFile));
  EXPECT_EQ(LockStoreFile(post_office_, kMessageTextFile), Status::kBadArgument);
  EXPECT_THAT(GetStoreFileSize(post_office_, kMessageTextFile), IsOkAndHolds(1024U));
}

TEST_F(ContainersTest, RefreshShowsWhatAnotherHandleCommitted) {
  const RecordReference file_record =
      AddEntry({{FieldTag::kUniqueId, 1}}, {.fixed_id = kFileRecord});
  PostOfficeHandle& other = store_.OpenHandle();
  // Read before the change, so that other has already seen the old value and the refresh has
  // something to replace.
  EXPECT_THAT(GetStoreFileUniqueId(other, kDirectoryFile), IsOkAndHolds(1U));

  StoreChange change = BeginChange();
  ASSERT_OK(SetFieldsAndCommit(post_office_, file_record,
                               {{FieldTag::kUniqueId, 2}, {FieldTag::kParent, 3}}));
  ASSERT_OK(change.Commit());

  ASSERT_OK(RefreshStoreFile(other, kDirectoryFile));
  EXPECT_THAT(GetStoreFileUniqueId(other, kDirectoryFile), IsOkAndHolds(2U));
  EXPECT_THAT(GetRecordValue(other, file_record, FieldTag::kParent), IsOkAndHolds(3U));
}

TEST_F(ContainersTest, OpensAtTheGenerationOnRecord) {
  ASSERT_OK(OpenStoreFile(post_office_, kDictionaryFile));
  // A recorded generation of 100 is not used: StoreFileGeneration() gives 0 for it below, the same
  // as for a mailbox without an entry.
  AddRecord(post_office_, kDictionaryFile, RecordType::kGeneration, {{FieldTag::kGeneration, 100}},
            {.fixed_id = kDirectoryGenerationRecord});
  AddRecord(post_office_, kDictionaryFile, RecordType::kGeneration, {{FieldTag::kGeneration, 7}},
            {.fixed_id = kMessageIndexGenerationRecord});
  // Closed here so that the lookups have to open the dictionary themselves; the IsOpen() check
  // shows that they close it again.
  ASSERT_OK(CloseStoreFile(post_office_, kDictionaryFile));
  ASSERT_OK(CreateKeyDefinition(post_office_, {kDirectoryFile, kEntriesByMailbox},
                                {.name = "Mailbox",
                                 .record_types = {RecordType::kDirectoryEntry},
                                 .parts = {KeyPartDescription::Number(FieldTag::kMailbox)}}));
  AddEntry({{FieldTag::kMailbox, StoreFileId::Mailbox(5)}, {FieldTag::kMailboxGeneration, 42}});

  EXPECT_EQ(StoreFileGeneration(post_office_, kDirectoryFile), 0);
  EXPECT_EQ(StoreFileGeneration(post_office_, StoreFileId::Mailbox(5)), 42);
  EXPECT_EQ(StoreFileGeneration(post_office_, StoreFileId::Mailbox(6)), 0);
  EXPECT_FALSE(IsOpen(kDictionaryFile));

  // Generation 7 becomes the extension .07, so the handle opened next takes this copy and not the
  // file ending in .00.
  store_.Write("qvpomi.07", store_.Read("qvpomi.00"));
  EXPECT_EQ(store_.OpenHandle().open_files().Find(kMessageIndexFile)->generation(), 7);
}

TEST_F(ContainersTest, AdministrativeOpenChangesAMailboxInAReadOnlySession) {
  const StoreFileId mailbox = CreateMailbox(post_office_, 1, "secret");
  PostOfficeHandle& reader = store_.OpenHandle({.flags = {.read_only = true}});

  ASSERT_OK(OpenStoreFileForAdmin(reader, mailbox));
  // The session is read-only, yet the change is allowed while the administrative open lasts; the
  // mode of the session itself stays as it was.
  ASSERT_OK(SetRecordValue(reader, {mailbox, kHeaderRecord}, FieldTag::kFileCreationDate, 9));
  ASSERT_OK(CloseStoreFileForAdmin(reader, mailbox));

  EXPECT_TRUE(reader.mode().read_only);
  EXPECT_EQ(reader.open_files().Find(mailbox), nullptr);
  ASSERT_OK(OpenMailboxFile(post_office_, mailbox));
  EXPECT_THAT(GetRecordValue(post_office_, {mailbox, kHeaderRecord}, FieldTag::kFileCreationDate),
              IsOkAndHolds(9U));
}

// A read-only session spares itself the opens for reading around the one change, and goes back to
// reading only once another holder keeps the mailbox for longer.
TEST_F(ContainersTest, MailboxForOneChangeIsOpenForWritingOnlyAsLongAsThatChange) {
  const StoreFileId mailbox = CreateMailbox(post_office_, 1, "secret");
  PostOfficeHandle& reader = store_.OpenHandle({.flags = {.read_only = true}});
  const auto writable = [&] {
    return reader.open_files().Find(mailbox)->io().file.mode().writes();
  };
  const auto change = [&](uint32_t date) {
    return SetRecordValue(reader, {mailbox, kHeaderRecord}, FieldTag::kFileCreationDate, date);
  };

  ASSERT_OK_AND_ASSIGN(auto brief, StoreFileReference::OpenForOneChange(reader, {mailbox}));
  EXPECT_TRUE(writable());
  ASSERT_OK(LockStoreFile(reader, mailbox));
  ASSERT_OK(change(9));
  ASSERT_OK(UnlockStoreFile(reader, mailbox));
  // Giving up the lock does not end the writing mode while brief still holds the file.
  EXPECT_TRUE(writable());
  ASSERT_OK(brief.Close());
  EXPECT_FALSE(IsOpen(mailbox));

  ASSERT_OK_AND_ASSIGN(brief, StoreFileReference::OpenForOneChange(reader, {mailbox}));
  ASSERT_OK(LockStoreFile(reader, mailbox));
  // A second holder that comes while the lock is held does not take the writing mode from the
  // change: the change still succeeds, and the file is back to reading once brief is closed.
  ASSERT_OK_AND_ASSIGN(auto longer, StoreFileReference::Open(reader, mailbox));
  ASSERT_OK(change(10));
  ASSERT_OK(UnlockStoreFile(reader, mailbox));
  ASSERT_OK(brief.Close());
  EXPECT_FALSE(writable());

  // The file is already open for reading through longer, so brief joins it as it is.
  ASSERT_OK_AND_ASSIGN(brief, StoreFileReference::OpenForOneChange(reader, {mailbox}));
  EXPECT_FALSE(writable());
  ASSERT_OK(brief.Close());
  ASSERT_OK(longer.Close());
  ASSERT_OK_AND_ASSIGN(brief, StoreFileReference::OpenForOneChange(reader, {mailbox}));
  // With no lock held, the new holder puts the file back to reading at once, although brief is
  // still open.
  ASSERT_OK_AND_ASSIGN(longer, StoreFileReference::Open(reader, mailbox));
  EXPECT_FALSE(writable());

  ASSERT_OK(OpenMailboxFile(post_office_, mailbox));
  EXPECT_THAT(GetRecordValue(post_office_, {mailbox, kHeaderRecord}, FieldTag::kFileCreationDate),
              IsOkAndHolds(10U));
}

TEST_F(ContainersTest, FailedOpenLeavesNoReference) {
  // The header page is left, so the open fails only on the index definitions.
  CutFile(store_.PathOf(FileSpec{kMailboxTemplateFile}), 3 * 512);
  EXPECT_NE(OpenStoreFile(post_office_, kMailboxTemplateFile), Status::kOk);
  // A file left half open in the list could be taken for a good one by the next open.
  EXPECT_FALSE(IsOpen(kMailboxTemplateFile));
}

}  // namespace
}  // namespace ko::test

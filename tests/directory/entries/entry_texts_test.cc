/*
 * Changes the names, comments and wide texts of entries and checks that they reach the private
 * copies in other users' mailboxes, within the limits and without making duplicates. CopyFor puts
 * a copy of a public entry into its owner's mailbox; a later Run on the original has to find and
 * update it there. The owner's own changes go through RunIn on the mailbox file. The last test
 * renames the post office itself and follows its unique id through the store files.
 */
#include "directory/entries/entry_texts.h"

#include "directory/entries/entry_fixture.h"
#include "directory/entries/entry_routing.h"
#include "store/io/trouble_log.h"

namespace ko::test {
namespace {

// Puts a zero byte after each letter, which is UTF-16 with the low byte first: "AB" becomes the
// four bytes A, 0, B, 0. This holds for ASCII only.
std::string WideBytes(std::string_view ascii) {
  std::string wide;
  for (const char letter : ascii) wide.append({letter, '\0'});
  return wide;
}

class EntryTextsTest : public EntryTest {
 protected:
  RecordId ann_ = Add({.name = "Smith\0Ann"sv, .comments = "Sales"});
  RecordId bob_ = Add({.name = "Bob"});
  RecordId cat_ = Add({.name = "Cat"});
};

TEST_F(EntryTextsTest, RenameReachesLinksAndCopiesButNotACopyWhoseNewNameIsTaken) {
  // Ann is the source of one link and the target of the other, so the rename has to reach both
  // ends.
  Tie(LinkKind::kUserLink, ann_, bob_);
  Tie(LinkKind::kUserLink, bob_, ann_);
  const RecordReference bobs = CopyFor(ann_, bob_);
  const RecordReference cats = CopyFor(ann_, cat_);
  // Cat's copy is also a member of a private list, so its links inside the mailbox have to follow
  // the new name as well.
  Tie(LinkKind::kMembership, Add({.kind = EntryKind::kList, .name = "Friends"}, cats.file), cats.id,
      cats.file);
  // Bob already has a private entry with the name that Ann is about to get.
  Add({.name = "Lee\0Ann"sv}, bobs.file);

  ASSERT_OK(Run(RenameEntry, ann_, "Lee\0Ann"sv));

  // The copy keeps its old name, since one mailbox may not hold the same name twice, and the
  // rename of the original still succeeds.
  EXPECT_THAT(Text(bobs, FieldTag::kName), IsOkAndHolds("Smith\0Ann"sv));
  EXPECT_THAT(Text(cats, FieldTag::kName), IsOkAndHolds("Lee\0Ann"sv));
  EXPECT_OK(Number(cats, FieldTag::kChangeNumber));
  EXPECT_THAT(Copy(ann_, bob_), FailsWith(ApiError::kDuplicate));
  EXPECT_OK(LogIn(*session_, "Ann Lee"));
}

TEST_F(EntryTextsTest, RenameRefusesAnothersNameAndTakesAnotherSpellingOfItsOwn) {
  EXPECT_EQ(Run(RenameEntry, bob_, "Ann Smith"), ApiError::kDuplicate);
  EXPECT_EQ(Run(RenameEntry, bob_, kPostOfficeName), ApiError::kDuplicate);
  EXPECT_EQ(Run(RenameEntry, bob_, std::string(127, 'x')), ApiError::kTextTooLong);
  EXPECT_EQ(Run(RenameEntry, kFileRecord, "Record"), ApiError::kFailed);
  // The name equals Bob's own but for case, so the search for duplicates must pass over the entry
  // that is being renamed.
  EXPECT_OK(Run(RenameEntry, bob_, "BOB"));
}

TEST_F(EntryTextsTest, BadMailboxIsReportedAndStopsNeitherTheRenameNorTheOtherCopies) {
  const RecordReference bobs = CopyFor(ann_, bob_);
  const RecordReference cats = CopyFor(ann_, cat_);
  // Only Bob's mailbox refuses to open; Cat's copy shows that the rename went on to the others.
  faults_.Inject(
      {.operation = FileOperation::kOpen, .file = FileName(bobs.file), .times = kLasting});
  EXPECT_OK(Run(RenameEntry, ann_, "Lee"));
  faults_.Reset();
  EXPECT_THAT(office_.Read(kTroubleLogName), testing::HasSubstr("/S=Warn /E=Write"));

  // A new session reads what the rename has really left on disk.
  Reopen();
  EXPECT_THAT(Text({kDirectoryFile, ann_}, FieldTag::kName), IsOkAndHolds("Lee"));
  EXPECT_THAT(Text(cats, FieldTag::kName), IsOkAndHolds("Lee"));

  // An owner who has no mailbox any more is no failure.
  ASSERT_OK(Run(MoveEntryToPostOffice, bob_, AddPostOffice("North"), OldMailbox::kRemove));
  // Bob's mailbox was removed on purpose, and his copy with it, so there is nothing to update and
  // nothing to report.
  EXPECT_OK(Run(RenameEntry, ann_, "Young"));
}

TEST_F(EntryTextsTest, TextsReachTheCopiesWithinTheirLimits) {
  const RecordReference copy = CopyFor(ann_, bob_);
  EXPECT_THAT(Text(copy, FieldTag::kComments), IsOkAndHolds("Sales"));

  // An empty text takes the field away, so reading it gives kFieldAbsent and not an empty string.
  ASSERT_OK(Run(SetEntryText, ann_, FieldTag::kComments, ""));
  ASSERT_OK(Run(SetEntryText, ann_, FieldTag::kWideName, WideBytes("Smith , Ann")));
  // The first copy was there before the changes and shows that they were passed on; Cat's is made
  // only now and shows that copying takes the current texts.
  for (const RecordReference entry : {{kDirectoryFile, ann_}, copy, CopyFor(ann_, cat_)}) {
    const auto file = RequireStep(StoreFileReference::Open(store(), entry.file));
    const RecordCursor record = RequireStep(OpenRecord(store(), entry));
    EXPECT_THAT(record.Text(FieldTag::kComments), FailsWith(Status::kFieldAbsent));
    // The comma and the spaces around it have become the zero that parts the two names.
    EXPECT_EQ(RequireStep(record.UnicodeText(FieldTag::kWideName)), u"Smith\0Ann"sv);
  }

  const std::string longest(126, 'x');
  EXPECT_OK(Run(SetEntryText, ann_, FieldTag::kComments, longest));
  // The limit counts characters and not bytes: 126 wide characters take 252 bytes and are
  // accepted.
  EXPECT_OK(Run(SetEntryText, ann_, FieldTag::kWideName, WideBytes(longest)));
  EXPECT_EQ(Run(SetEntryText, ann_, FieldTag::kComments, longest + "x"), ApiError::kCommentTooLong);
  EXPECT_EQ(Run(SetEntryText, ann_, FieldTag::kWideName, WideBytes(longest + "x")),
            ApiError::kTextTooLong);
  // A wide comment that is too long gets the comment's error, not the name's.
  EXPECT_EQ(Run(SetEntryText, ann_, FieldTag::kWideComments, WideBytes(longest + "x")),
            ApiError::kCommentTooLong);
}

TEST_F(EntryTextsTest, OwnerChangesPrivateEntriesButNoCopy) {
  const RecordReference copy = CopyFor(ann_, bob_);
  const RecordId mum = Add({.name = "Mum"}, copy.file);
  // A copy follows its original, so even the owner of the mailbox may change neither its name nor
  // its texts.
  EXPECT_EQ(RunIn(copy.file, RenameMirrorEntry, copy.id, 0U, "Annie"), ApiError::kNotPermitted);
  EXPECT_EQ(RunIn(copy.file, SetMirrorEntryText, copy.id, 0U, FieldTag::kComments, "Mine"),
            ApiError::kNotPermitted);
  // The name is taken by the copy of Ann in the same mailbox, so private entries and copies share
  // one set of names.
  EXPECT_EQ(RunIn(copy.file, RenameMirrorEntry, mum, 0U, "Ann Smith"), ApiError::kDuplicate);
  EXPECT_EQ(RunIn(copy.file, RenameMirrorEntry, mum, 0U, std::string(127, 'x')),
            ApiError::kTextTooLong);
  EXPECT_OK(RunIn(copy.file, RenameMirrorEntry, mum, 0U, "Mother"));
  EXPECT_THAT(Text({copy.file, mum}, FieldTag::kName), IsOkAndHolds("Mother"));
}

TEST_F(EntryTextsTest, CopyThatIsRefusedAddsNoLink) {
  Add({.name = "Cat"}, Entry(bob_).mailbox);
  EXPECT_THAT(Copy(cat_, bob_), FailsWith(ApiError::kDuplicate));
  // The link from owner to original lies in the public directory while the copy lies in the
  // mailbox, so a refusal in the one must leave nothing in the other.
  EXPECT_FALSE(IsTied(LinkKind::kPrivateCopy, bob_, cat_));

  ASSERT_OK(Run(DeleteDirectoryEntry, ann_, LocatedEntries::kDelete));
  // The id of a deleted entry is answered as an unknown user.
  EXPECT_THAT(Copy(ann_, bob_), FailsWith(ApiError::kNoSuchUser));
}

TEST_F(EntryTextsTest, RenamedPostOfficeHasOneNewUniqueIdInEveryFile) {
  const uint32_t before = RequireStep(Number(kPostOfficeRecord, FieldTag::kUniqueId));
  // Bob is the name of a user, and the refusal must come before any file gets a new id.
  EXPECT_EQ(Run(PropagatePostOfficeName, "Bob"), ApiError::kDuplicate);
  EXPECT_THAT(Number({kDictionaryFile, kFileRecord}, FieldTag::kUniqueId), IsOkAndHolds(before));

  ASSERT_OK(Run(PropagatePostOfficeName, "Head Office"));
  Reopen();
  EXPECT_EQ(session_->PostOfficeName(), "Head Office");
  // The new id is taken from the message index, which keeps it in a second field as well, and is
  // then compared with the one in each file below.
  const uint32_t after = RequireStep(Number(kMessageIndexRecord, FieldTag::kSecondUniqueId));
  EXPECT_NE(after, before);
  for (const StoreFileId file : {kDictionaryFile, kDirectoryFile, kMessageIndexFile,
                                 Entry(own()).mailbox, Entry(cat_).mailbox}) {
    EXPECT_THAT(Number({file, kFileRecord}, FieldTag::kUniqueId), IsOkAndHolds(after));
  }
  // The post office's own entry has taken the new name too, so the administrator logs in under it.
  EXPECT_OK(LogIn(*session_, "Head Office", kAdministratorPassword));
}

}  // namespace
}  // namespace ko::test

/*
 * Deletes users, aliases, lists, boards and post offices and checks what goes with them, what
 * stays and what is refused. Delete runs the operation as one change; Deliver stores a message and
 * enters it in inboxes, and Holders then tells who still holds it. The failure tests pin down an
 * order: a deletion that cannot be written to the directory leaves the mail alone, while one that
 * has been written stands even if its mailbox cannot be cleared or removed, which then goes to the
 * trouble log.
 */
#include "directory/entries/entry_deletion.h"

#include <array>

#include "core/lists/folder_containers.h"
#include "core/lists/message_entry.h"
#include "core/lists/record_list.h"
#include "core/session/stored_setting.h"
#include "directory/entries/entry_fixture.h"
#include "directory/entries/entry_routing.h"
#include "postoffice/bodies/message_records.h"
#include "store/io/trouble_log.h"
#include "store/records/store_change.h"
#include "support/post_office_fixture.h"

namespace ko::test {
namespace {

class EntryDeletionTest : public EntryTest {
 protected:
  ApiError Delete(RecordId entry, LocatedEntries located = LocatedEntries::kDelete) {
    return Run(DeleteDirectoryEntry, entry, located);
  }

  // A stored message with one entry in the inbox of each holder.
  MessageNumber Deliver(std::initializer_list<RecordId> holders) {
    MessageTextCursor text{.text_length = 100};
    FieldList holds;
    // A holder that is named twice gets two holds here and two inbox entries below, so that holds
    // and entries agree in number. {ann, bob, ann} makes three of each.
    for (const RecordId holder : holders) holds.push_back({FieldTag::kHolder, holder});
    RequireStep(CreateMessageRecord(session_->GetPostOffice(), text, holds));
    for (const RecordId holder : holders) {
      const MessageEntryFields fields = {.message_number = text.number, .size = 100};
      RequireStep(AddMessageEntry(*session_, holder, kInboxFolder, fields).error);
    }
    return text.number;
  }
  Result<std::vector<uint32_t>> Holders(MessageNumber number) {
    // If the message has no record any more, its lookup error is the answer; the tests expect
    // kKeyNotFound once the last hold is given up.
    KO_ASSIGN_OR_RETURN(const auto message, FindMessageRecord(session_->GetPostOffice(), number));
    return message.Numbers(FieldTag::kHolder);
  }
};

TEST_F(EntryDeletionTest, CascadeTakesAllThatLivesAtAPostOfficeAndLeavesTheRest) {
  const RecordId north = AddPostOffice("North");
  const RecordId beyond = AddPostOffice("Beyond", north);
  // This begins a chain that the deletion of north has to follow to its end: north, beyond, far,
  // alias, second_alias.
  const RecordId far = Add({.name = "Far", .location = beyond});
  const RecordId alias = Add({.name = "Alias", .address_link = far});
  const RecordId second_alias = Add({.name = "Alias of the alias", .address_link = alias});
  const RecordId ann = Add({.name = "Ann"});
  const RecordId moved = Add({.name = "Moved"});
  const RecordId staff = Add({.kind = EntryKind::kList, .name = "Staff"});
  const RecordId board = Add({.kind = EntryKind::kBoard, .name = "News"});
  for (const RecordId member : {ann, far, alias}) Tie(LinkKind::kMembership, staff, member);
  Tie(LinkKind::kBoardListing, board, north);
  Tie(LinkKind::kSettings, own(), north);
  // Neither this container nor the two links above have an assertion of their own; they are left
  // to the checker in TearDown.
  ASSERT_OK(FindOrCreateContainer(store(), {north, board, kInboxFolder}));
  // Both copies lie in Ann's mailbox. The first must go because its original does, the second must
  // stay because Staff does.
  const RecordReference copy = CopyFor(far, ann);
  const RecordReference kept_copy = CopyFor(staff, ann);
  // Its owner goes in the same cascade as its original.
  CopyFor(far, moved);
  // The move comes after the copy, while the mailbox is kept, so the cascade meets a remote entry
  // that still has a mailbox with a copy in it.
  ASSERT_OK(Run(MoveEntryToPostOffice, moved, north, OldMailbox::kKeep));

  ASSERT_OK(Delete(north));

  for (const RecordId gone : {north, beyond, far, alias, second_alias, moved}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  EXPECT_FALSE(Exists(copy.id, copy.file));
  EXPECT_TRUE(Exists(kept_copy.id, kept_copy.file));
  EXPECT_TRUE(IsTied(LinkKind::kMembership, staff, ann));
  // The id leads to no entry now, so a second deletion is refused instead of passing as done.
  EXPECT_EQ(Delete(north), ApiError::kFailed);
}

TEST_F(EntryDeletionTest, KeptEntriesComeHomeUncountedAndAddressedThroughTheOldName) {
  const RecordId north = AddPostOffice("North");
  const RecordId beyond = AddPostOffice("Beyond", north);
  // Far has an address text of its own and the other two have none, which gives the two forms of
  // the text checked below.
  const RecordId far = Add({.name = "Far", .address_text = "Gate 7", .location = north});
  const RecordId alias = Add({.name = "Zed", .address_link = far});

  ASSERT_OK(Delete(north, LocatedEntries::kKeep));

  // Capital letters show that all three are now reached from here. Far comes back as R, an
  // uncounted user, so the deletion does not raise the user count.
  EXPECT_EQ((std::array{Letter(far), Letter(alias), Letter(beyond)}), (std::array{'R', 'A', 'P'}));
  // The old name goes in front, parted by a space: "North" and "Gate 7" give "North Gate 7".
  // Without a text of its own an entry gets just "North".
  EXPECT_THAT(Text({kDirectoryFile, far}, FieldTag::kAddressText), IsOkAndHolds("North Gate 7"));
  EXPECT_THAT(Text({kDirectoryFile, alias}, FieldTag::kAddressText), IsOkAndHolds("North"));
  EXPECT_THAT(Text({kDirectoryFile, beyond}, FieldTag::kAddressText), IsOkAndHolds("North"));
  EXPECT_EQ(ActiveUsers(), 0U);
}

TEST_F(EntryDeletionTest, AdministratorUserOutlivesTheUserWhoseAliasItIs) {
  const RecordId ann = Add({.name = "Ann"});
  // Boss is an alias and uncounted at the start. The deletion of Ann would take an ordinary alias
  // along, as the cascade test shows.
  const RecordId boss = Add({.name = "Boss", .uncounted = true, .address_link = ann});
  ASSERT_OK(StoreFields(store(), kPostOfficeRecord, {{FieldTag::kAdministratorUser, boss}}));
  EXPECT_EQ(Delete(boss), ApiError::kNotPermitted);
  EXPECT_EQ(Delete(own()), ApiError::kNotPermitted);

  ASSERT_OK(Delete(ann));
  // Boss has turned from an alias into a counted user: the flag is gone, and the count is 1 again
  // although Ann, who made it 1 before, is deleted.
  EXPECT_EQ(Letter(boss), 'L');
  EXPECT_EQ(ActiveUsers(), 1U);
}

TEST_F(EntryDeletionTest, CascadeThatIsRefusedHalfWayDestroysNothing) {
  const RecordId north = AddPostOffice("North");
  const RecordId ann = Add({.name = "Ann"});
  // Boss lies at north beside Ann, so the cascade runs into an entry that it may not delete.
  const RecordId boss = Add({.name = "Boss", .location = north});
  ASSERT_OK(Run(MoveEntryToPostOffice, ann, north, OldMailbox::kKeep));
  ASSERT_OK(StoreFields(store(), kPostOfficeRecord, {{FieldTag::kAdministratorUser, boss}}));

  EXPECT_EQ(Delete(north), ApiError::kNotPermitted);
  // A removed file cannot be brought back by giving up the change. Mailboxes may therefore go only
  // after the whole cascade has been accepted.
  EXPECT_TRUE(HasFile(Entry(ann).mailbox));
}

TEST_F(EntryDeletionTest, MailboxGivesUpEveryHoldAndOthersKeepTheirs) {
  const RecordId ann = Add({.name = "Ann"});
  const RecordId bob = Add({.name = "Bob"});
  const RecordId board = Add({.kind = EntryKind::kBoard, .name = "News"});
  // Two holds of the same user: giving up just one of them would leave the record behind.
  const MessageNumber alone = Deliver({ann, ann});
  const MessageNumber shared = Deliver({ann, bob, ann});
  const MessageNumber post = Deliver({board});
  // Ann reads the board through the post office's list, so no link leads to her container.
  for (const RecordId viewer : {ann, bob}) {
    ASSERT_OK(FindOrCreateContainer(store(), {viewer, board, kInboxFolder}));
  }

  ASSERT_OK(Delete(ann));
  EXPECT_THAT(Holders(alone), FailsWith(Status::kKeyNotFound));
  // Both of Ann's holds are gone and Bob's single one is left, so the record has to stay for him.
  EXPECT_THAT(Holders(shared), IsOkAndHolds(testing::ElementsAre(bob)));
  // Checked here as well as in TearDown, because the deletion of the board could hide what this
  // one left behind.
  EXPECT_THAT(CheckDirectory(office_.path()), testing::IsEmpty());

  ASSERT_OK(Delete(board));
  EXPECT_THAT(Holders(post), FailsWith(Status::kKeyNotFound));
}

TEST_F(EntryDeletionTest, MailboxThatCannotGiveUpItsHoldsStaysWithThem) {
  const RecordId ann = Add({.name = "Ann"});
  const StoreFileId mailbox = Entry(ann).mailbox;
  const MessageNumber first = Deliver({ann});
  const MessageNumber second = Deliver({ann});
  // A second session is needed to stand in the way: its open change on the message index keeps the
  // deletion from giving up Ann's holds there.
  const auto other_client = OpenQuietly(office_.path());
  {
    const auto held = RequireStep(StoreChange::Begin(other_client->store(), kMessageIndexFile));
    // The directory change itself is not hindered, so the deletion succeeds although the clean-up
    // after it cannot.
    EXPECT_OK(Delete(ann));
  }
  EXPECT_FALSE(Exists(ann));
  // The messages still name Ann as their holder, so her mailbox stays as well and the two go on
  // matching.
  EXPECT_TRUE(HasFile(mailbox));
  EXPECT_THAT(office_.Read(kTroubleLogName), testing::HasSubstr("/S=Warn /E=Write"));
  for (const MessageNumber message : {first, second}) {
    EXPECT_THAT(Holders(message), IsOkAndHolds(testing::ElementsAre(ann)));
  }
  // The mailbox now belongs to no entry, which the checker would otherwise count as a fault.
  leftovers_ = Leftovers::kAreAllowed;
}

TEST_F(EntryDeletionTest, SessionOutlivesItsOwnMailbox) {
  const RecordId ann = Add({.name = "Ann"});
  const StoreFileId mailbox = Entry(ann).mailbox;
  ASSERT_OK(LogIn(*session_, "Ann"));
  // The open list still stands on a record in the mailbox when the file is removed under it.
  const auto folders = RequireStep(RecordList::Open(*session_, mailbox, {kFoldersByParent}));
  ASSERT_OK(folders->First());

  ASSERT_OK(Delete(ann));
  EXPECT_FALSE(HasFile(mailbox));
  // The list has to answer with an error, now that its file is gone.
  EXPECT_FALSE(folders->Next().ok());
  EXPECT_FALSE(folders->ReadCurrentString(FieldTag::kFolderName).ok());
  // Logging out must still work without the mailbox; only then can the session try the name again.
  ASSERT_OK(session_->Logout());
  EXPECT_EQ(LogIn(*session_, "Ann"), ApiError::kNoSuchUser);
}

TEST_F(EntryDeletionTest, FailedWriteToTheDirectoryKeepsTheMail) {
  const RecordId ann = Add({.name = "Ann"});
  const MessageNumber message = Deliver({ann});
  faults_.Inject({.operation = FileOperation::kWrite, .file = "qvpods", .times = kLasting});
  EXPECT_NE(Delete(ann), ApiError::kOk);
  faults_.Reset();

  Reopen();
  EXPECT_TRUE(Exists(ann));
  // Holds may be given up only once the deletion is on disk. Otherwise a user who is still there
  // after the failure would have lost the message.
  EXPECT_THAT(Holders(message), IsOkAndHolds(testing::ElementsAre(ann)));
}

TEST_F(EntryDeletionTest, MailboxThatCannotBeRemovedIsReportedAndTheCleanUpGoesOn) {
  const RecordId north = AddPostOffice("North");
  const RecordId ann = Add({.name = "Ann"});
  // Ann keeps her mailbox at north, so this one deletion has two files to remove.
  ASSERT_OK(Run(MoveEntryToPostOffice, ann, north, OldMailbox::kKeep));
  // Both ids are read before the deletion, since Entry cannot open the records afterwards.
  const StoreFileId first = Entry(north).mailbox;
  const StoreFileId second = Entry(ann).mailbox;
  faults_.Inject({.operation = FileOperation::kRemove, .file = FileName(first), .times = kLasting});

  // The deletion stands, so it answers 0; the operator hears of the file.
  EXPECT_OK(Delete(north));
  EXPECT_THAT(office_.Read(kTroubleLogName), testing::HasSubstr("/S=Warn /E=Write"));
  EXPECT_FALSE(Exists(north));
  EXPECT_TRUE(HasFile(first));
  // Only the first file is made to resist, so the second shows that the clean-up does not stop at
  // a failure.
  EXPECT_FALSE(HasFile(second));
  leftovers_ = Leftovers::kAreAllowed;
}

TEST_F(EntryDeletionTest, PrivateEntriesLoseTheirRouteThroughADeletedOne) {
  const StoreFileId mailbox = Entry(Add({.name = "Ann"})).mailbox;
  // These entries live in Ann's mailbox file and not in the public directory, and a post office
  // may be among them.
  const RecordId home = Add({.kind = EntryKind::kPostOffice, .name = "Home"}, mailbox);
  const RecordId mum = Add({.name = "Mum", .location = home}, mailbox);
  const RecordId dad = Add({.name = "Dad", .location = home, .address_link = mum}, mailbox);
  Tie(LinkKind::kMembership, Add({.kind = EntryKind::kList, .name = "Family"}, mailbox), mum,
      mailbox);

  // Home goes first and takes the location from Dad, then Mum goes and takes his address link.
  ASSERT_OK(RunIn(mailbox, DeleteLinkedRecords, home));
  ASSERT_OK(RunIn(mailbox, DeleteLinkedRecords, mum));
  EXPECT_FALSE(Exists(mum, mailbox));
  // kFieldAbsent means that the record is there without the field. Dad survives as an entry,
  // unlike a public alias, which goes with its original.
  EXPECT_THAT(Number({mailbox, dad}, FieldTag::kLocation), FailsWith(Status::kFieldAbsent));
  EXPECT_THAT(Number({mailbox, dad}, FieldTag::kAddressLink), FailsWith(Status::kFieldAbsent));
}

TEST_F(EntryDeletionTest, DamagedEntryCannotHaveAnotherStoreFileRemoved) {
  const RecordId list = Add({.kind = EntryKind::kList, .name = "Staff"});
  // A list has no mailbox. The planted number would lead the deletion to the message index, which
  // the whole post office needs.
  office_.SetField({kDirectoryFile, list}, FieldTag::kMailbox, kMessageIndexFile);
  EXPECT_OK(Delete(list));
  EXPECT_FALSE(Exists(list));
  EXPECT_TRUE(HasFile(kMessageIndexFile));
  EXPECT_THAT(office_.Read(kTroubleLogName), testing::HasSubstr("/S=Warn /E=Write"));
}

}  // namespace
}  // namespace ko::test

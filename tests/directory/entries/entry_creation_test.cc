/*
 * Adds entries of several kinds at several places and checks the letter, location, mailbox and
 * user count that come out, then does the same under refusals and injected write and sync
 * failures. Add commits one change and demands success, while Run hands back the error, so the
 * refusal cases go through Run. The failure tests set a fault, act, and then look at the files.
 * When a test ends, the fixture runs the directory checker over what is left, unless the test has
 * switched it off.
 */
#include "directory/entries/entry_creation.h"

#include "core/session/stored_setting.h"
#include "directory/entries/entry_fixture.h"

namespace ko::test {
namespace {

using ::testing::IsEmpty;
using EntryCreationTest = EntryTest;

TEST_F(EntryCreationTest, KindAndPlaceDecideLetterLocationMailboxAndCount) {
  const RecordId north = AddPostOffice("North");
  const RecordId far = Add({.name = "Far", .location = north});
  const RecordId near = Add({.name = "Near"});
  // An alias takes its location from the entry it leads to: "Alias there" names only far, which
  // lies at North, so it gets north and a small letter. A post office reached directly has
  // location 0, not own(). The rows with L, R, P and B are the ones that get a mailbox.
  const struct {
    NewEntry entry;
    char letter;
    RecordId location;
    bool has_mailbox;
    uint32_t counted;
  } cases[] = {
      {{.name = "Smith\0Ann"sv}, 'L', own(), true, 1},
      {{.name = "Uncounted", .uncounted = true}, 'R', own(), true, 0},
      {{.name = "Remote", .location = north}, 'l', north, false, 0},
      {{.name = "Alias here", .address_link = near}, 'A', own(), false, 0},
      {{.name = "Alias there", .address_link = far}, 'a', north, false, 0},
      {{.kind = EntryKind::kPostOffice, .name = "Direct"}, 'P', 0, true, 0},
      {{.kind = EntryKind::kPostOffice, .name = "Beyond", .location = north}, 'p', north, false, 0},
      {{.kind = EntryKind::kBoard, .name = "News"}, 'B', own(), true, 0},
      {{.kind = EntryKind::kList, .name = "Staff"}, 'M', own(), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.name);
    // The count is compared as a difference, because near and the earlier rows have already raised
    // it.
    const uint32_t before = ActiveUsers();
    const RecordId id = Add(c.entry);
    EXPECT_EQ(Letter(id), c.letter);
    EXPECT_EQ(Entry(id).location, c.location);
    EXPECT_EQ(!Entry(id).mailbox.is_null(), c.has_mailbox);
    EXPECT_EQ(ActiveUsers() - before, c.counted);
  }
}

TEST_F(EntryCreationTest, UsersOfAMobilePostOfficeGetNoMailbox) {
  const RecordId owner = Add({.name = "Owner"});
  // The setting needs the owner's id, so Owner has to exist first. The user added afterwards is at
  // this post office and still gets no mailbox.
  ASSERT_OK(StoreFields(store(), kPostOfficeRecord, {{FieldTag::kMobileOwner, owner}}));
  EXPECT_TRUE(Entry(Add({.name = "Friend"})).mailbox.is_null());
}

TEST_F(EntryCreationTest, RefusalLeavesNoTrace) {
  // A user's name and a comment may have 126 characters. A board's name ends one sooner: the 125
  // characters of longest.substr(1) are taken below, and all 126 are refused.
  const std::string longest(126, 'x');
  const std::string too_long(127, 'y');
  Add({.name = "Smith\0Ann"sv, .comments = longest});
  Add({.name = longest});
  Add({.kind = EntryKind::kBoard, .name = longest.substr(1)});
  // Another kind of name, and a name that differs beyond the part that an index keeps.
  Add({.kind = EntryKind::kList, .name = "Ann Smith"});
  Add({.name = longest.substr(1) + "z"});
  // Listed after the set-up and before the refusals, so that a mailbox file left by a refused
  // entry shows up as a difference.
  const auto files = ListDirectory(office_.path());

  // Names are compared without regard to case, and "Ann Smith" is the same name as "Smith\0Ann".
  // Users and post offices share one set of names. Lists have another, which is why the list "Ann
  // Smith" could be added beside the user but "ann smith" is refused.
  const std::pair<NewEntry, ApiError> cases[] = {
      {{.name = too_long}, ApiError::kTextTooLong},
      {{.kind = EntryKind::kBoard, .name = longest}, ApiError::kTextTooLong},
      {{.name = "New", .comments = too_long}, ApiError::kCommentTooLong},
      {{.name = "SMITH\0ann"sv}, ApiError::kDuplicate},
      {{.name = "Ann Smith"}, ApiError::kDuplicate},
      {{.kind = EntryKind::kPostOffice, .name = "Ann Smith"}, ApiError::kDuplicate},
      {{.name = kPostOfficeName}, ApiError::kDuplicate},
      {{.kind = EntryKind::kList, .name = "ann smith"}, ApiError::kDuplicate},
      {{.name = "New", .location = kFileRecord}, ApiError::kFailed},
      // This is found out only when the mailbox exists.
      {{.name = "New", .password = longest}, ApiError::kFailed},
  };
  for (const auto& [entry, error] : cases) {
    EXPECT_EQ(Run(AddDirectoryEntry, entry), error) << entry.name;
  }
  EXPECT_EQ(ListDirectory(office_.path()), files);
  // The three are Smith\0Ann, the name of 126 x and the one of 125 x and a z; the board and the
  // list are not counted.
  EXPECT_EQ(ActiveUsers(), 3U);
  // Three of the refused cases used this name, so it is free only if none of them left it behind.
  EXPECT_OK(Run(AddDirectoryEntry, NewEntry{.name = "New"}));
}

TEST_F(EntryCreationTest, FailedWriteToTheNewMailboxLeavesNoEntryLinkOrFile) {
  const NewEntry ann = {.name = "Ann", .password = "secret"};
  // Each round lets one more write through before the fault begins: at 1 the first write fails, at
  // 2 the second. The loop ends with the first round that succeeds.
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    faults_.Inject({.operation = FileOperation::kWrite, .file = "u0", .at = at, .times = kLasting});
    const ApiError outcome = Run(AddDirectoryEntry, ann);
    // The strikes are read before Reset, and the fault is gone before the new session and the
    // checker look at the files.
    const bool struck = faults_.strikes() > 0;
    faults_.Reset();
    Reopen();
    ASSERT_THAT(CheckDirectory(office_.path()), IsEmpty());
    ASSERT_EQ(ActiveUsers(), IsOk(outcome) ? 1U : 0U);
    if (IsOk(outcome)) {
      // Success is right only if the fault was never reached. That at is above 3 proves that at
      // least three earlier rounds really failed.
      EXPECT_TRUE(at > 3 && !struck);
      break;
    }
  }
  EXPECT_EQ(LogIn(*session_, "Ann"), ApiError::kWrongPassword);
  EXPECT_OK(LogIn(*session_, "Ann", "secret"));
}

TEST_F(EntryCreationTest, FailedCommitKeepsTheMailboxOfAnEntryThatIsOnDisk) {
  faults_.Inject({.operation = FileOperation::kSync, .file = "qvpods", .times = kLasting});
  // The change is driven by hand, since the test has to question it after Commit has failed.
  DirectoryChange change = RequireStep(DirectoryChange::Begin(*session_));
  const StoreFileId mailbox =
      Entry(RequireStep(AddDirectoryEntry(change, {.name = "Ann"}))).mailbox;
  // An action for after the commit must not run when the commit fails; if it does, it fails the
  // test.
  change.AfterCommit([] { return ADD_FAILURE(), ApiError::kOk; });
  EXPECT_NE(change.Commit(), ApiError::kOk);
  EXPECT_FALSE(change.committed());
  { const DirectoryChange ended = std::move(change); }
  // The block above has moved the change into a local and destroyed it, so whatever the end of a
  // change cleans up has already happened here.
  EXPECT_TRUE(HasFile(mailbox));
  leftovers_ = Leftovers::kAreAllowed;
}

TEST_F(EntryCreationTest, CheckerFindsWhatAnEntryWrittenPastTheOperationsLacks) {
  // The record is written straight into the file with nothing but a location, so no operation has
  // raised the user count or made a mailbox for Ann.
  office_.AddEntry(EntryKind::kUser, "Ann", {{FieldTag::kLocation, own()}});
  office_.SetField({kDirectoryFile, AddPostOffice("South", AddPostOffice("North"))},
                   FieldTag::kName, "West");
  using ::testing::HasSubstr;
  // The match is exact apart from order: a fifth report would fail the test as surely as a missing
  // one.
  EXPECT_THAT(CheckDirectory(office_.path()),
              testing::UnorderedElementsAre(
                  HasSubstr("without its link"), HasSubstr("another name"),
                  HasSubstr("0 active users of 1"), HasSubstr("lacks its mailbox")));
  // The damage is still there at the end, and the checker would report it again in TearDown.
  check_directory_ = false;
}

}  // namespace
}  // namespace ko::test

/*
 * Logs in with typed passwords, scrambled lists and answers to a challenge, and checks who is
 * admitted, what is recorded and what remains after a failure. Most tests use Try, which logs out
 * again at once; a warning such as a password that is too short therefore means that the login
 * itself succeeded. Tests that look at an open session call LoginUser and log out themselves.
 * Failure counts and changed passwords carry over from one attempt to the next, so the order of
 * attempts within a test matters.
 */
#include "postoffice/login/login.h"

#include "login_fixture.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "postoffice/login/lockout.h"
#include "postoffice/login/passwords.h"
#include "postoffice/login/user_names.h"
#include "postoffice/settings.h"
#include "store/current_time.h"
#include "store/indexes/index_search.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "store/records/store_change.h"
#include "store/records/store_file_reference.h"
#include "support/child_process.h"

namespace ko::test {
namespace {

using namespace std::string_view_literals;
using LoginTest = LoginFixture;

TEST_F(LoginTest, EachKindOfCredentialsAdmitsOnlyTheRightPassword) {
  // Typed passwords match in any case. An answer is a digest of the stored form, which is in
  // capitals, so below "Secret" fails as an answer.
  EXPECT_OK(Try(kJane, Typing("sEcReT")));
  EXPECT_OK(Try(kJane, Listing("SECRET")));
  EXPECT_OK(Try(kJane, Answering("SECRET")));

  auto shouted = std::get<ChallengeCredentials>(Answering("SECRET"));
  // The digest is right but its letters are now capitals, and the response is compared exactly.
  shouted.response = AsciiUpper(shouted.response);
  for (const LoginCredentials& wrong :
       {Typing("Secre"), Typing(""), Listing("GUESS"), Listing(""), Answering("Secret"),
        Listing(std::string(64, 'X')), LoginCredentials(shouted)}) {
    EXPECT_EQ(Try(kJane, wrong), Status::kWrongPassword);
    // A refused login must also close the mailbox it opened to check the password.
    EXPECT_EQ(store().open_files().Find(jane_.mailbox), nullptr);
  }
  EXPECT_EQ(Try(kJane, Typing(std::string(65, 'x'))), Status::kPasswordTooLong);
  EXPECT_EQ(Try("Nobody", Typing("Secret")), Status::kKeyNotFound);
}

TEST_F(LoginTest, MarksTheMailboxUntilTheLogout) {
  const RecordReference mailbox{jane_.mailbox, kFileRecord};
  // Without this step the date stored when the mailbox was made would equal today's, and the check
  // below would pass even if the login wrote nothing.
  clock_.Advance(3 * kMillisecondsPerDay);
  ASSERT_OK_AND_ASSIGN(const Login login, LoginUser(*post_office_, kJane, Typing("Secret")));
  EXPECT_EQ(login.entry, jane_.id);
  EXPECT_EQ(login.flags, LoginResultFlags{});
  EXPECT_THAT(GetRecordFlags(store(), mailbox), IsOkAndHolds(kSessionLoginMark));
  EXPECT_THAT(GetRecordValue(store(), mailbox, FieldTag::kLastLoginDate),
              IsOkAndHolds(CurrentDate()));

  // The stored block logs in as it stands, random padding and all.
  BlockCredentials stored{.length = 64};
  // The mailbox is open only during the login, so the block is read before the logout.
  ASSERT_OK(ReadRecordData(store(), mailbox, FieldTag::kPassword, stored.block));
  ASSERT_OK(LogoutUser(*post_office_, login.mailbox));
  EXPECT_OK(Try(kJane, stored));

  // The logout closed the mailbox; it is opened again to see that the mark is gone.
  ASSERT_OK_AND_ASSIGN(const auto file, StoreFileReference::Open(store(), jane_.mailbox));
  EXPECT_THAT(GetRecordFlags(store(), mailbox), IsOkAndHolds(0));
}

TEST_F(LoginTest, FindsANameHoweverItIsTyped) {
  // One name is stored without a comma and one with it. Each is looked up below in the other form.
  const RecordId whole = office_.AddEntry(EntryKind::kUser, "Mary Ann Lee");
  const RecordId split = office_.AddEntry(EntryKind::kUser, "van Dam, Jo Ann");
  office_.AddEntry(EntryKind::kList, "Sales");
  // The entries were added through `office_`, not through the handle that searches for them.
  ASSERT_OK(RefreshStoreFile(store(), kDirectoryFile));

  const std::pair<std::string_view, RecordId> cases[] = {
      {"Jane Doe", jane_.id},    {"  jane   DOE ", jane_.id},
      {"Doe,Jane", jane_.id},    {"Doe\0Jane\0"sv, jane_.id},
      {"Lee,Mary Ann", whole},   {"Lee ,  Mary  Ann", whole},
      {"Jo Ann van Dam", split}, {"central,", office_.own_entry().id}};
  for (const auto& [name, entry] : cases) {
    EXPECT_THAT(FindDirectoryName(*post_office_, name), IsOkAndHolds(entry)) << name;
  }
  // A list is not a user, a last name alone is not enough, and the last name may come first only
  // if a comma follows it.
  for (const std::string_view name : {"Sales", "Doe", "Doe Jane", "", ",", " "}) {
    EXPECT_THAT(FindDirectoryName(*post_office_, name), FailsWith(Status::kKeyNotFound)) << name;
  }
}

TEST_F(LoginTest, FollowsAliasesButOnlyToTheOwnerOfAMailbox) {
  const auto alias_of = [&](std::string_view name, RecordId entry) {
    return office_.AddEntry(EntryKind::kUser, name, {{FieldTag::kAddressLink, entry}});
  };
  // Boss leads to Chief and Chief to Jane, so two links have to be followed.
  alias_of("Boss", alias_of("Chief", jane_.id));
  ASSERT_OK_AND_ASSIGN(const Login login, LoginUser(*post_office_, "Boss", Answering("SECRET")));
  EXPECT_EQ(login.entry, jane_.id);
  EXPECT_TRUE(login.flags.through_alias);
  ASSERT_OK(LogoutUser(*post_office_, login.mailbox));

  const RecordId loop = office_.AddEntry(EntryKind::kUser, "Loop");
  // Loop must exist before Pool can point to it, so its own link is set afterwards and closes the
  // circle.
  office_.SetField({kDirectoryFile, loop}, FieldTag::kAddressLink, alias_of("Pool", loop));
  alias_of("Notice", office_.AddMailboxOwner(EntryKind::kBoard, "News").id);
  office_.AddEntry(EntryKind::kUser, "Remote");
  // Usurper has a mailbox, but the mailbox names Jane as its holder.
  office_.SetField({office_.AddUser("Usurper").mailbox, kFileRecord}, FieldTag::kHolder, jane_.id);
  for (const std::string_view name : {"Loop", "Notice", "Remote", "Usurper"}) {
    // The status is not that of a wrong password: these names fail whatever is typed.
    EXPECT_EQ(Try(name, Typing("any")), Status::kRecordUnusable) << name;
  }
}

TEST_F(LoginTest, AnUncountedUserGetsNoSession) {
  ASSERT_OK_AND_ASSIGN(auto change, StoreChange::Begin(store(), kDirectoryFile));
  ASSERT_OK(SetRecordUserFlags(store(), {kDirectoryFile, jane_.id}, kUncountedUserFlag));
  ASSERT_OK(change.Commit());

  EXPECT_EQ(Try(kJane, Typing("Secret")), Status::kLoginRefused);
  // The same user gets in without a session, and the mailbox then has the mark of a second login
  // only.
  ASSERT_OK(LoginUser(*post_office_, kJane, Typing("Secret"), {.session = false, .second = true}));
  EXPECT_TRUE(post_office_->login_flags().uncounted);
  EXPECT_THAT(GetRecordFlags(store(), {jane_.mailbox, kFileRecord}),
              IsOkAndHolds(kSecondLoginMark));
}

TEST_F(LoginTest, FailuresOfEveryKindLeadToTheLockoutUnlessASuccessComesBetween) {
  office_.SetSetting(FieldTag::kLockoutLimit, 3);
  EXPECT_EQ(Try(kJane, Typing("one")), Status::kWrongPassword);
  EXPECT_EQ(Try(kJane, Typing("two")), Status::kWrongPassword);
  // Two failures stand at this point. The success clears them, otherwise the next failure would be
  // the third.
  EXPECT_OK(Try(kJane, Typing("Secret")));

  // Four wrong passwords in one list count as one failure. This and the next attempt make two, one
  // short of the limit.
  EXPECT_EQ(Try(kJane, Listing("A\0B\0C\0D"sv)), Status::kWrongPassword);
  EXPECT_EQ(Try(kJane, Typing("two")), Status::kWrongPassword);
  EXPECT_EQ(GetMailboxLoginState(*post_office_, jane_.mailbox), Status::kPasswordSet);
  // The third failure still answers wrong password; the lock shows from the next question on.
  EXPECT_EQ(Try(kJane, Answering("THREE")), Status::kWrongPassword);

  EXPECT_EQ(GetMailboxLoginState(*post_office_, jane_.mailbox), Status::kLockedOut);
  EXPECT_EQ(CheckMailboxLockout(*post_office_, {jane_.mailbox, 97}), Status::kLockedOut);
  for (const LoginCredentials& any : {Typing("Secret"), Answering("SECRET"), Answering("FOUR")}) {
    EXPECT_EQ(Try(kJane, any), Status::kLockedOut);
  }

  // The lock can be lifted only while the mailbox is open, which the reference below takes care
  // of.
  EXPECT_EQ(SetMailboxLockout(*post_office_, jane_.mailbox, Lockout::kLift), Status::kFileNotOpen);
  ASSERT_OK_AND_ASSIGN(auto file, StoreFileReference::Open(store(), jane_.mailbox));
  ASSERT_OK(SetMailboxLockout(*post_office_, jane_.mailbox, Lockout::kLift));
  ASSERT_OK(file.Close());
  // Lifting also clears the count. Had it stayed at three, this failure would lock the mailbox
  // again and the right password would be refused.
  EXPECT_EQ(Try(kJane, Typing("one again")), Status::kWrongPassword);
  EXPECT_OK(Try(kJane, Typing("Secret")));
}

TEST_F(LoginTest, AFailureWaitsForABusyMailboxToBeCounted) {
  office_.SetSetting(FieldTag::kLockoutLimit, 1);
  const auto holder = office_.Open();
  ASSERT_OK_AND_ASSIGN(const auto file, StoreFileReference::Open(holder->store(), jane_.mailbox));
  ASSERT_OK_AND_ASSIGN(auto busy, StoreChange::Begin(holder->store(), jane_.mailbox));
  // The attempt cannot be counted while the mailbox is busy, so it does not answer whether the
  // guess was right. With a limit of 1, a count would have locked the mailbox, yet the next guess
  // is still judged.
  EXPECT_EQ(Try(kJane, Answering("GUESS")), Status::kLockTimeout);

  // The other client finishes during the wait for the lock, so the second attempt gets it, is
  // counted and locks the mailbox.
  clock_.OnSleep([&] { IgnoreFailure(busy.Commit()); });
  EXPECT_EQ(Try(kJane, Answering("GUESS")), Status::kWrongPassword);
  EXPECT_EQ(Try(kJane, Typing("Secret")), Status::kLockedOut);
}

TEST(LoginAcrossProcessesTest, EveryFailureCounts) {
  constexpr int kProcesses = 4;
  constexpr int kGuesses = 5;
  const TestPostOffice office;
  office.AddUser(kJane, "Secret");
  // The limit is 4 * 5 = 20, the exact number of guesses. A single count lost between processes
  // would leave 19 and let the right password in at the end.
  office.SetSetting(FieldTag::kLockoutLimit, kProcesses * kGuesses);

  EXPECT_TRUE(RunInChildren(kProcesses, [&](int /*child*/) {
    const auto post_office = office.Open();
    for (int guess = 0; guess < kGuesses; ++guess) {
      EXPECT_EQ(TryLogin(*post_office, kJane, Answering("GUESS")), Status::kWrongPassword);
    }
  }));
  EXPECT_EQ(TryLogin(*office.Open(), kJane, Typing("Secret")), Status::kLockedOut);
}

TEST_F(LoginTest, WarnsOfAPasswordThatBreaksTheRules) {
  const auto login = [&] { return Try(kJane, Typing("Secret")); };
  office_.SetSetting(FieldTag::kPasswordLifetime, 30);
  // One day short of the lifetime there is no warning yet.
  clock_.Advance(29 * kMillisecondsPerDay);
  EXPECT_OK(login());
  office_.SetSetting(FieldTag::kMinPasswordLength, 7);
  EXPECT_EQ(login(), Status::kPasswordTooShort);
  // At 30 days the age equals the lifetime, which counts as expired. The length of 6 still breaks
  // the minimum of 7, but the expiry is reported first.
  clock_.Advance(kMillisecondsPerDay);
  EXPECT_EQ(login(), Status::kPasswordExpired);
  // The clock now stands a day before the password was set, and a date in the future counts as
  // expired too.
  clock_.Advance(-31 * kMillisecondsPerDay);
  EXPECT_EQ(login(), Status::kPasswordExpired);

  // Exactly the minimum length is enough. A date of zero then switches the expiry off.
  office_.SetSetting(FieldTag::kMinPasswordLength, 6);
  office_.SetField({jane_.mailbox, kFileRecord}, FieldTag::kPasswordDate, 0U);
  EXPECT_OK(login());
  office_.SetField({jane_.mailbox, kFileRecord}, FieldTag::kPasswordDate, kPasswordMustChangeDate);
  EXPECT_EQ(login(), Status::kPasswordMustChange);
}

TEST_F(LoginTest, TheAdministratorIsNeverLockedOutAndOnlyHeldToTheLength) {
  office_.SetSetting(FieldTag::kLockoutLimit, 1);
  office_.SetSetting(FieldTag::kPasswordLifetime, 1);
  clock_.Advance(9 * kMillisecondsPerDay);
  // With a limit of 1 this failure would lock out anyone else. The next login also shows no expiry
  // after nine days with a lifetime of one.
  EXPECT_EQ(Try(kPostOfficeName, Typing("guess")), Status::kWrongPassword);
  EXPECT_OK(Try(kPostOfficeName, Typing(kAdministratorPassword)));
  office_.SetSetting(FieldTag::kMinPasswordLength, 20);
  EXPECT_EQ(Try(kPostOfficeName, Typing(kAdministratorPassword)), Status::kPasswordTooShort);
}

TEST_F(LoginTest, AListChangesThePasswordToItsFirstEvenAShortOne) {
  office_.SetSetting(FieldTag::kMinPasswordLength, 4);
  // The second password in the list is the current one and admits; the first then replaces it. Its
  // three letters are below the minimum of four, which brings a warning but does not stop the
  // change.
  EXPECT_EQ(Try(kJane, Listing("new\0secret"sv)), Status::kPasswordTooShort);
  EXPECT_EQ(Try(kJane, Typing("Secret")), Status::kWrongPassword);
  EXPECT_EQ(Try(kJane, Answering("NEW")), Status::kPasswordTooShort);
}

TEST_F(LoginTest, AMailboxWithoutAPasswordKeepsTheFirstThatIsLongEnough) {
  const TestEntry bob = office_.AddUser("Bob");
  EXPECT_OK(Try("Bob", Typing("")));
  EXPECT_OK(Try("Bob", Answering("")));
  office_.SetSetting(FieldTag::kMinPasswordLength, 4);
  // The user is let in with a warning, but the password is not kept, so the mailbox still has
  // none.
  EXPECT_EQ(Try("Bob", Typing("abc")), Status::kPasswordTooShort);
  EXPECT_EQ(GetMailboxLoginState(*post_office_, bob.mailbox), Status::kNoPasswordSet);

  // Four characters meet the minimum, so this password is kept and from now on the only one that
  // admits.
  EXPECT_OK(Try("Bob", Typing("abcd")));
  EXPECT_EQ(Try("Bob", Typing("wxyz")), Status::kWrongPassword);
}

TEST_F(LoginTest, ALoginThatCannotRecordItselfChangesNoPassword) {
  const TestEntry bob = office_.AddUser("Bob");
  // Takes away a field that a login has to write, which makes it fail after the password has been
  // accepted.
  const auto remove_field = [&](StoreFileId mailbox, FieldTag tag) {
    ASSERT_OK_AND_ASSIGN(const auto file, StoreFileReference::Open(store(), mailbox));
    ASSERT_OK_AND_ASSIGN(auto change, StoreChange::Begin(store(), mailbox));
    ASSERT_OK_AND_ASSIGN(auto record, OpenRecord(store(), {mailbox, kFileRecord}));
    ASSERT_OK(record.Remove(tag));
    ASSERT_OK(record.Commit());
    ASSERT_OK(change.Commit());
  };
  remove_field(jane_.mailbox, FieldTag::kLastLoginTime);
  remove_field(bob.mailbox, FieldTag::kLastLoginDate);

  EXPECT_EQ(Try(kJane, Listing("Changed\0Secret"sv)), Status::kFieldAbsent);
  // The two answers tell the passwords apart: "Changed" is rejected as wrong, while "Secret" is
  // accepted and fails only at the missing field.
  EXPECT_EQ(Try(kJane, Typing("Changed")), Status::kWrongPassword);
  EXPECT_EQ(Try(kJane, Typing("Secret")), Status::kFieldAbsent);
  EXPECT_EQ(Try("Bob", Typing("First")), Status::kFieldAbsent);
  // Bob's first password would otherwise have been kept by that login.
  EXPECT_EQ(GetMailboxLoginState(*post_office_, bob.mailbox), Status::kNoPasswordSet);
  EXPECT_EQ(store().open_files().Find(jane_.mailbox), nullptr);
  ASSERT_OK_AND_ASSIGN(const auto file, StoreFileReference::Open(store(), jane_.mailbox));
  EXPECT_THAT(GetRecordFlags(store(), {jane_.mailbox, kFileRecord}), IsOkAndHolds(0));
}

TEST_F(LoginTest, AnAccentedPasswordIsConvertedOnlyOnce) {
  office_.AddUser("Rene", "caf\x82");  // in code page 437
  // From here on typed text arrives in the Windows code page, where é is E9. In the store's code
  // page é is 82 and É is 90.
  store().text_settings().session_code_page = kCodePageAnsiLatin1;
  EXPECT_OK(Try("Rene", Typing("caf\xE9")));
  // Answers and lists are in the store's code page already; converting them again would garble the
  // accented letter. The list also changes the password, which the last line then types.
  EXPECT_OK(Try("Rene", Answering("CAF\x90")));
  EXPECT_OK(Try("Rene", Listing("TH\x90\0CAF\x90"sv)));
  EXPECT_OK(Try("Rene", Typing("th\xE9")));
}

TEST_F(LoginTest, TheAdministratorsPasswordAdmitsAnotherPostOfficeAndChangesNothing) {
  const TestEntry branch = office_.AddMailboxOwner(EntryKind::kPostOffice, "Branch", "first");
  // The branch's own password stands second, so the first, CALL, becomes its new one.
  EXPECT_OK(Try("Branch", Listing("CALL\0FIRST"sv)));
  EXPECT_THAT(CollectRecords(store(), {kDirectoryFile, kLinksByTarget}, KeyStartsWith({branch.id})),
              IsOkAndHolds(testing::SizeIs(1)));

  office_.SetSetting(FieldTag::kMinPasswordLength, 5);
  const std::string name =
      std::string(LastName(BuildStoreFileName("", {office_.own_entry().mailbox})));
  const std::string before = office_.Read(name);
  // The administrator's password stands second here and admits, but the first is not taken over as
  // the branch's password.
  ASSERT_OK_AND_ASSIGN(const Login login,
                       LoginUser(*post_office_, "Branch", Listing("HIJACK\0KEEPER7"sv)));
  EXPECT_EQ(login.mailbox, branch.mailbox);
  // The warning is about the stored CALL with its four letters; both passwords in the list are
  // longer than the minimum of five.
  EXPECT_EQ(login.warning, Status::kPasswordTooShort);
  EXPECT_EQ(post_office_->login_flags(), LoginResultFlags{.post_office = true});
  // The administrator's own mailbox is compared byte for byte: using its password elsewhere must
  // not write to it.
  EXPECT_EQ(office_.Read(name), before);
  ASSERT_OK(LogoutUser(*post_office_, login.mailbox));

  EXPECT_EQ(Try("Branch", Typing("hijack")), Status::kWrongPassword);
  // The administrator's password opens other post offices, not the mailboxes of users.
  EXPECT_EQ(Try(kJane, Typing(kAdministratorPassword)), Status::kWrongPassword);
}

TEST_F(LoginTest, AFailedLoginOrLogoutLeavesNoRightsAndNothingOpen) {
  const StoreFileId mailbox = office_.own_entry().mailbox;
  const auto log_in = [&] {
    return LoginUser(*post_office_, kPostOfficeName, Typing(kAdministratorPassword));
  };
  const auto expect_nothing_left = [&] {
    EXPECT_EQ(post_office_->login_flags(), LoginResultFlags{});
    EXPECT_EQ(store().open_files().Find(mailbox), nullptr);
  };
  // Matches the mailbox files by the start of their names, and lasts, so that waiting for the lock
  // and trying again does not help.
  const Fault no_lock{.operation = FileOperation::kLock, .file = "u0", .times = kLasting};

  faults_.Inject(no_lock);
  EXPECT_FALSE(log_in().ok());
  expect_nothing_left();

  faults_.Reset();
  ASSERT_OK(log_in());
  faults_.Inject(no_lock);
  // The logout reports its failure, yet the rights must be gone and the mailbox closed just as
  // after a successful one.
  EXPECT_NE(LogoutUser(*post_office_, mailbox), Status::kOk);
  expect_nothing_left();
}

}  // namespace
}  // namespace ko::test

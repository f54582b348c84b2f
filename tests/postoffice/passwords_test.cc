#include "postoffice/login/passwords.h"

#include <vector>

#include "login_fixture.h"
#include "platform/ascii.h"
#include "postoffice/login/lockout.h"
#include "store/post_office_handle.h"
#include "store/records/record_cursor.h"
#include "store/records/store_file_reference.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

using testing::ElementsAre;

class PasswordsTest : public LoginFixture {
 protected:
  Status Change(std::string_view to, std::string_view from) {
    return Change(*post_office_, to, from);
  }

  Status Change(PostOffice& post_office, std::string_view to, std::string_view from) const {
    KO_ASSIGN_OR_RETURN(const auto file,
                        StoreFileReference::Open(post_office.store(), jane_.mailbox));
    return SetPassword(post_office, jane_.mailbox, Password::Typed(to), Password::Typed(from));
  }

  std::vector<std::string> Stored(FieldTag tag) {
    const auto file = RequireStep(StoreFileReference::Open(store(), jane_.mailbox));
    const auto record = RequireStep(OpenRecord(store(), {jane_.mailbox, kFileRecord}));
    std::vector<std::string> passwords;
    for (const FieldEntry& entry : RequireStep(record.Entries(tag))) {
      passwords.push_back(RequireStep(ReadPasswordField(record, entry)));
    }
    return passwords;
  }
};

TEST_F(PasswordsTest, OnlyTheNewPasswordOpensAndTwoEarlierOnesAreKept) {
  EXPECT_EQ(Change("one", "guess"), Status::kWrongPassword);
  EXPECT_EQ(Change("one", ""), Status::kWrongPassword);
  EXPECT_EQ(Change(std::string(64, 'x'), "Secret"), Status::kPasswordTooLong);
  ASSERT_OK(Change("one", "Secret"));
  EXPECT_THAT(Stored(FieldTag::kEarlierPassword), ElementsAre("SECRET"));
  ASSERT_OK(Change("two", "one"));
  ASSERT_OK(Change(std::string(63, 'x'), "two"));
  EXPECT_THAT(Stored(FieldTag::kEarlierPassword), ElementsAre("TWO", "ONE"));

  EXPECT_EQ(Try(kJane, Typing("two")), Status::kWrongPassword);
  EXPECT_OK(Try(kJane, Typing(std::string(63, 'x'))));
}

TEST_F(PasswordsTest, AChangeLiftsALockoutAndRenewsTheDate) {
  office_.SetSetting(FieldTag::kLockoutLimit, 1);
  office_.SetSetting(FieldTag::kPasswordLifetime, 5);
  EXPECT_EQ(Try(kJane, Typing("guess")), Status::kWrongPassword);
  clock_.Advance(5 * kMillisecondsPerDay);
  ASSERT_OK(Change("fresh", "Secret"));
  EXPECT_OK(Try(kJane, Typing("fresh")));
}

TEST_F(PasswordsTest, OnlyTheResetPlatformRemovesAPasswordThatItDoesNotKnow) {
  EXPECT_EQ(Change("", ""), Status::kWrongPassword);

  ClientInfo client = kTestClient;
  client.platform = kPasswordResetPlatform;
  ASSERT_OK_AND_ASSIGN(const auto resetter,
                       OpenPostOffice(office_.path(), {}, RequireStep(PackVersion(client))));
  EXPECT_EQ(Change(*resetter, "mine", ""), Status::kWrongPassword);
  ASSERT_OK(Change(*resetter, "", ""));
  EXPECT_EQ(GetMailboxLoginState(*post_office_, jane_.mailbox), Status::kNoPasswordSet);
  EXPECT_THAT(Stored(FieldTag::kPassword), ElementsAre(""));
  EXPECT_OK(Try(kJane, Typing("")));
}

TEST_F(PasswordsTest, WhicheverWriteIsRefusedOnePasswordOpensAndTheNextChangeWorks) {
  int write = 1;
  for (;; ++write) {
    SCOPED_TRACE(write);
    const auto changer = office_.Open();
    faults_.Inject(
        {.operation = FileOperation::kWrite, .file = "u0", .at = write, .times = kLasting});
    const Status changed = Change(*changer, "Other", "Secret");
    const bool struck = faults_.strikes() > 0;
    faults_.Reset();
    EXPECT_EQ(IsOk(changed), !struck);
    EXPECT_OK(Try(kJane, Typing(struck ? "Secret" : "Other")));
    ASSERT_OK(Change("Secret", Stored(FieldTag::kPassword).at(0)));
    EXPECT_OK(Try(kJane, Answering("SECRET")));
    if (!struck) break;
  }
  EXPECT_GT(write, 2);
}

TEST_F(PasswordsTest, VerifiesOnlyAgainstAnOpenMailbox) {
  const TestEntry bob = office_.AddUser("Bob");
  EXPECT_EQ(VerifyPassword(*post_office_, jane_.mailbox, "Secret"), Status::kRecordUnusable);
  EXPECT_EQ(VerifyPassword(*post_office_, bob.mailbox, "any"), Status::kNoPasswordSet);

  ASSERT_OK(LoginUser(*post_office_, kJane, Typing("Secret")));
  EXPECT_OK(VerifyPassword(*post_office_, jane_.mailbox, "secret"));
  for (const std::string& wrong :
       {std::string("Secre"), std::string("Secrets"), std::string(64, 'x')}) {
    EXPECT_EQ(VerifyPassword(*post_office_, jane_.mailbox, wrong), Status::kWrongPassword);
  }
}

TEST_F(PasswordsTest, NoFileShowsAPassword) {
  office_.SetSetting(FieldTag::kLockoutLimit, 9);
  office_.AddMailboxOwner(EntryKind::kPostOffice, "Branch", "Telephone");
  ASSERT_OK(Change("Marmalade", "Secret"));
  EXPECT_EQ(Try(kJane, Typing("Mistaken")), Status::kWrongPassword);
  ASSERT_OK(LoginUser(*post_office_, kJane, Typing("Marmalade")));

  for (const std::string& name : ListDirectory(office_.path())) {
    const std::string content = AsciiUpper(office_.Read(name));
    for (const char* password : {"KEEPER7", "SECRET", "TELEPHONE", "MARMALADE", "MISTAKEN"}) {
      EXPECT_EQ(content.find(password), std::string::npos) << password << " in " << name;
    }
  }
}

}  // namespace
}  // namespace ko::test

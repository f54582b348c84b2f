#include "core/lists/record_list.h"
#include "postoffice/settings.h"
#include "store/records/record_calls.h"
#include "store/records/store_file_reference.h"
#include "support/session_fixture.h"

namespace ko::test {
namespace {

class SessionLoginTest : public SessionTest {
 protected:
  bool IsMarkedLoggedIn(const TestEntry& user) const {
    const auto post_office = office_.Open();
    const auto mailbox = StoreFileReference::Open(post_office->store(), user.mailbox);
    const auto flags = GetRecordFlags(post_office->store(), {user.mailbox, kFileRecord});
    EXPECT_OK(flags);
    return (flags.value_or(0) & kSessionLoginMark) != 0;
  }

  const TestEntry ann_ = office_.AddUser("Smith, Ann", "secret");
};

TEST_F(SessionLoginTest, AUserGetsTheRightsOfTheirOwnLink) {
  const TestEntry bob = office_.AddUser("Jones, Bob");
  grants_.rights[ann_.id] = KO_RIGHT_BOARDS;
  office_.SetField(kPostOfficeRecord, FieldTag::kAdministratorUser, bob.id);

  const auto session = OpenAs("ann smith", "SECRET");
  EXPECT_EQ(session->LoginKind(), KO_LOGIN_USER);
  EXPECT_EQ(session->RightsMask(), KO_RIGHT_BOARDS);
  EXPECT_EQ(session->UserName(), "Ann Smith");
  EXPECT_EQ(session->MailboxFileId(), ann_.mailbox);
  EXPECT_EQ(LogIn(*session, "Bob Jones"), ApiError::kFailed);
  EXPECT_EQ(session->LoginGuest(), ApiError::kFailed);

  EXPECT_EQ(OpenAs("Bob Jones")->LoginKind(), KO_LOGIN_ADMINISTRATOR_USER);
  EXPECT_EQ(OpenAs("Bob Jones")->RightsMask(), 0);
  office_.SetField(kMessageIndexRecord, FieldTag::kMobileMailbox, bob.mailbox);
  EXPECT_EQ(OpenAs("Bob Jones")->RightsMask(), KO_RIGHT_ALL);
}

TEST_F(SessionLoginTest, AWarningLeavesTheLoginStandingAndAFailureDoesNot) {
  office_.SetSetting(FieldTag::kMinPasswordLength, 10);
  const auto session = Open();
  EXPECT_EQ(LogIn(*session, "Nobody"), ApiError::kNoSuchUser);
  EXPECT_EQ(LogIn(*session, "Ann Smith", "wrong"), ApiError::kWrongPassword);
  EXPECT_FALSE(session->IsLoggedIn());
  EXPECT_EQ(LogIn(*session, "Ann Smith", "secret"), ApiError::kPasswordShort);
  EXPECT_EQ(session->UserEntryId(), ann_.id);
}

TEST_F(SessionLoginTest, AnAliasLogsInTheUserWhomItStandsFor) {
  const RecordId alias =
      office_.AddEntry(EntryKind::kUser, "Desk, Front", {{FieldTag::kAddressLink, ann_.id}});
  const auto session = OpenAs("Front Desk", "secret");
  EXPECT_THAT(session->GetText(KO_ATTR_NAME), IsOkAndHolds("Ann Smith"));
  EXPECT_THAT(session->GetText(KO_ATTR_LOGIN_NAME), IsOkAndHolds("Desk, Front"));
  EXPECT_THAT(session->GetNumber(KO_ATTR_LOGIN_NAME_ID), IsOkAndHolds(alias));
}

TEST_F(SessionLoginTest, AfterALogoutNothingLeadsToTheUsersMailbox) {
  grants_.rights[ann_.id] = KO_RIGHT_SETTINGS;
  const auto session = OpenAs("Ann Smith", "secret");
  ASSERT_OK_AND_ASSIGN(const auto folders,
                       RecordList::Open(*session, ann_.mailbox, {.index = kFoldersByParent}));
  ASSERT_OK(folders->First());
  ASSERT_OK(session->CloseMailboxFile(ann_.mailbox));
  ASSERT_OK(folders->Next());
  EXPECT_TRUE(IsMarkedLoggedIn(ann_));

  ASSERT_OK(session->Logout());
  ASSERT_OK(session->LoginGuest());
  EXPECT_FALSE(IsMarkedLoggedIn(ann_));
  EXPECT_THAT(session->GetText(KO_ATTR_NAME), IsOkAndHolds(""));
  for (const AttributeId id : {KO_ATTR_USER_ID, KO_ATTR_MAILBOX, KO_ATTR_RIGHTS}) {
    EXPECT_THAT(session->GetNumber(id), IsOkAndHolds(0));
  }
  EXPECT_THAT(session->GetText(KO_ATTR_PASSWORD_BLOCK), FailsWith(ApiError::kFailed));
  EXPECT_THAT(folders->Next(), FailsWith(ApiError::kFailed));
  EXPECT_THAT(folders->ReadCurrentString(FieldTag::kFolderName), FailsWith(ApiError::kFailed));
}

TEST_F(SessionLoginTest, ALoginThatFailsLateIsUndone) {
  class FailingServices final : public SessionServices {
    ApiResult<std::unique_ptr<List>> OpenDirectoryList(Session&) override { return kError; }
    ApiResult<std::unique_ptr<List>> OpenList(Session&, SessionList) override { return kError; }
    ApiResult<uint32_t> RightsOfUser(Session&, RecordId) override { return kError; }
    ApiResult<uint32_t> DelegatePermission(Session&, RecordId, RecordId) override { return kError; }
    bool HasQueuedUpdates() const override { return false; }
    ApiError SendQueuedUpdates(Session&) override { return kError; }
    const ApiError kError = ApiError::kLockTimeout;
  };
  ASSERT_OK_AND_ASSIGN(const auto session, Session::Open(office_.path(), TestOptions(),
                                                         std::make_unique<FailingServices>()));
  EXPECT_EQ(LogIn(*session, "Ann Smith", "secret"), ApiError::kLockTimeout);
  EXPECT_FALSE(session->IsLoggedIn());
  EXPECT_EQ(session->UserEntryId(), 0);
  EXPECT_FALSE(IsMarkedLoggedIn(ann_));
  EXPECT_OK(LogIn(*session, kPostOfficeName, kAdministratorPassword));
}

TEST_F(SessionLoginTest, APasswordChangesWhateverItsBlockBeginsWith) {
  const auto session = OpenAs("Ann Smith", "secret");
  const auto second_session = OpenAs("Ann Smith", "secret");
  // Scrambling turns one first byte into 0. If that is a small letter, no password begins with it.
  ASSERT_OK_AND_ASSIGN(std::string block, session->GetText(KO_ATTR_PASSWORD_BLOCK));
  const std::string awkward = {static_cast<char>(block[0] ^ 'S'), 'x'};
  ASSERT_OK(session->SetAttribute(KO_ATTR_PASSWORD, awkward));
  ASSERT_OK(second_session->SetAttribute(KO_ATTR_PASSWORD, "caf\x82"));

  EXPECT_EQ(session->VerifyOldPassword(awkward), ApiError::kFailed);
  EXPECT_OK(session->VerifyOldPassword("CAF\x90"));
  EXPECT_THAT(session->GetAttrSize(KO_ATTR_PASSWORD_BLOCK), IsOkAndHolds(KO_PASSWORD_BLOCK_SIZE));
  ASSERT_OK_AND_ASSIGN(block, session->GetText(KO_ATTR_PASSWORD_BLOCK));
  BlockCredentials credentials{.length = KO_PASSWORD_BLOCK_SIZE};
  CopyBytes(AsBytes(block), credentials.block);
  EXPECT_OK(Open()->Login("Ann Smith", credentials));
}

TEST_F(SessionLoginTest, ANewPasswordNeedsTheMinimumLength) {
  office_.AddUser("Jones, Bob");
  EXPECT_EQ(Open()->VerifyOldPassword(""), ApiError::kNotLoggedIn);
  const auto session = OpenAs("Bob Jones");
  EXPECT_OK(session->VerifyOldPassword("there is none"));
  EXPECT_THAT(session->GetNumber(KO_ATTR_PASSWORD_BLOCK_SIZE), IsOkAndHolds(0));

  office_.SetSetting(FieldTag::kMinPasswordLength, 4);
  ASSERT_OK(session->Refresh());
  EXPECT_EQ(session->SetAttribute(KO_ATTR_PASSWORD, "abc"), ApiError::kNewPasswordShort);
  ASSERT_OK(session->SetAttribute(KO_ATTR_PASSWORD, "abcd"));
  EXPECT_EQ(LogIn(*Open(), "Bob Jones", "abc"), ApiError::kWrongPassword);
}

TEST_F(SessionLoginTest, ThePostOfficesOwnPasswordsAreForItsOwnLogin) {
  office_.SetField(kPostOfficeRecord, FieldTag::kAdministratorUser, ann_.id);
  grants_.rights[ann_.id] = KO_RIGHT_ALL;
  const auto ann = OpenAs("Ann Smith", "secret");
  EXPECT_EQ(ann->SetAttribute(KO_ATTR_CALL_PASSWORD, "hello"), ApiError::kNotPermitted);
  EXPECT_EQ(ann->VerifyOldCallPassword("hello"), ApiError::kNotPermitted);
  EXPECT_THAT(ann->GetText(KO_ATTR_POST_OFFICE_PASSWORD_BLOCK), FailsWith(ApiError::kNotPermitted));

  const auto own = OpenAsAdministrator();
  EXPECT_EQ(own->VerifyOldCallPassword(""), ApiError::kFailed);
  ASSERT_OK(own->SetAttribute(KO_ATTR_CALL_PASSWORD, "hello"));
  EXPECT_OK(OpenAsAdministrator()->VerifyOldCallPassword("Hello"));
  EXPECT_EQ(own->VerifyOldCallPassword("hell"), ApiError::kWrongPassword);
  EXPECT_EQ(own->VerifyOldCallPassword(std::string(64, 'x')), ApiError::kWrongPassword);

  office_.SetField(kMessageIndexRecord, FieldTag::kMobileMailbox, ann_.mailbox);
  ASSERT_OK_AND_ASSIGN(const std::string block, own->GetText(KO_ATTR_PASSWORD_BLOCK));
  EXPECT_THAT(OpenAs("Ann Smith", "secret")->GetText(KO_ATTR_POST_OFFICE_PASSWORD_BLOCK),
              IsOkAndHolds(block));
}

}  // namespace
}  // namespace ko::test

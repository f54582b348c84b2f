#include "store/current_time.h"
#include "store/records/record_calls.h"
#include "support/session_fixture.h"

namespace ko::test {
namespace {

class DelegateSessionTest : public SessionTest {
 protected:
  DelegateSessionTest() { grants_.delegates[{ann_.id, bob_.id}] = KO_DELEGATE_ADMITTED; }

  ApiResult<std::unique_ptr<Session>> OpenThrough(const uint32_t& token,
                                                  std::vector<KoOption> options) const {
    options.push_back({KO_OPT_PARENT_SESSION, &token});
    return Session::Open(office_.path(), options, TestServices(grants_));
  }
  ApiResult<std::unique_ptr<Session>> OpenFor(const char* owner, const Session& parent) const {
    return OpenThrough(parent.Token(), {{KO_OPT_MAILBOX_OWNER, owner}});
  }

  const TestEntry ann_ = office_.AddUser("Smith, Ann", "secret");
  const TestEntry bob_ = office_.AddUser("Jones, Bob");
  std::unique_ptr<Session> parent_ = OpenAs("Bob Jones");
};

TEST_F(DelegateSessionTest, ActsAsTheOwnerButCannotTakeOverTheMailbox) {
  grants_.rights[ann_.id] = KO_RIGHT_ALL;
  parent_->client().SetSender(1, 2, 3);
  clock_.Advance(kMillisecondsPerDay);
  ASSERT_OK_AND_ASSIGN(const auto session, OpenFor("Smith, Ann", *parent_));
  parent_.reset();

  EXPECT_EQ(session->LoginKind(), KO_LOGIN_USER);
  EXPECT_EQ(session->UserName(), "Ann Smith");
  EXPECT_EQ(session->RightsMask(), 0);
  EXPECT_THAT(session->GetText(KO_ATTR_DELEGATE_NAME), IsOkAndHolds("Jones, Bob"));
  KoSenderBlock sender{};
  ASSERT_OK(session->CopyAttributeTo(KO_ATTR_SENDER_PROGRAM, &sender));
  EXPECT_THAT(sender, testing::FieldsAre(3, 1, 2, KO_VERSION, 3));
  EXPECT_THAT(GetRecordValue(session->GetPostOfficeHandle(), {ann_.mailbox, kFileRecord},
                             FieldTag::kLastLoginDate),
              IsOkAndHolds(CurrentDate()));

  EXPECT_THAT(session->GetText(KO_ATTR_PASSWORD_BLOCK), FailsWith(ApiError::kNotPermitted));
  EXPECT_EQ(session->SetAttribute(KO_ATTR_PASSWORD, "mine"), ApiError::kNotPermitted);

  ASSERT_OK(session->Logout());
  ASSERT_OK(LogIn(*session, "Ann Smith", "secret"));
  EXPECT_EQ(session->OpeningUserId(), 0);
}

TEST_F(DelegateSessionTest, ThePermissionDecides) {
  constexpr uint32_t kLimited = KO_DELEGATE_ADMITTED | KO_DELEGATE_LIMITED;
  const struct {
    uint32_t permission;
    uint16_t accepts_limits;
    ApiError answer;
  } cases[] = {
      {0, 1, ApiError::kNotPermitted},
      {KO_DELEGATE_LIMITED | KO_DELEGATE_LIMITED_ADMITTED, 1, ApiError::kNotPermitted},
      {kLimited, 1, ApiError::kNotPermitted},
      {kLimited | KO_DELEGATE_LIMITED_ADMITTED, 0, ApiError::kNotPermitted},
      {kLimited | KO_DELEGATE_LIMITED_ADMITTED, 1, ApiError::kOk},
  };
  for (const auto& c : cases) {
    grants_.delegates[{ann_.id, bob_.id}] = c.permission;
    const auto session = OpenThrough(parent_->Token(), {{KO_OPT_MAILBOX_OWNER, "Ann Smith"},
                                                        {KO_OPT_ACCEPT_LIMITS, &c.accepts_limits}});
    EXPECT_EQ(session.status(), c.answer) << c.permission;
  }
}

TEST_F(DelegateSessionTest, NeedsALiveParentThatIsLoggedInAndAKnownOwner) {
  EXPECT_THAT(OpenFor("Nobody", *parent_), FailsWith(ApiError::kNoSuchUser));
  EXPECT_THAT(OpenFor(nullptr, *parent_), FailsWith(ApiError::kFailed));
  EXPECT_THAT(OpenFor("Ann Smith", *Open()), FailsWith(ApiError::kFailed));

  ASSERT_OK_AND_ASSIGN(const uint32_t token, parent_->GetNumber(KO_ATTR_SESSION_TOKEN));
  ASSERT_OK_AND_ASSIGN(const auto plain, OpenThrough(token, {}));
  EXPECT_FALSE(plain->IsLoggedIn());

  parent_.reset();
  parent_ = OpenAs("Bob Jones");
  EXPECT_THAT(OpenThrough(token, {}), FailsWith(ApiError::kFailed));
}

TEST_F(DelegateSessionTest, NeitherANamesakeElsewhereNorADelegatesDelegateGetsIn) {
  const TestPostOffice elsewhere("Branch");
  elsewhere.AddUser("Smith, Ann");
  ASSERT_EQ(elsewhere.AddUser("Jones, Bob").id, bob_.id);
  EXPECT_THAT(OpenFor("Ann Smith", *OpenLoggedIn(elsewhere.path(), "Bob Jones")),
              FailsWith(ApiError::kNotPermitted));

  const TestEntry boss = office_.AddUser("Boss, The");
  grants_.delegates[{boss.id, ann_.id}] = KO_DELEGATE_ADMITTED;
  ASSERT_OK_AND_ASSIGN(const auto as_ann, OpenFor("Ann Smith", *parent_));
  EXPECT_THAT(OpenFor("The Boss", *as_ann), FailsWith(ApiError::kNotPermitted));
  EXPECT_OK(OpenFor("The Boss", *OpenAs("Ann Smith", "secret")));
}

}  // namespace
}  // namespace ko::test

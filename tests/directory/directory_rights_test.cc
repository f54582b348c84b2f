#include <functional>

#include "support/directory_fixture.h"

namespace ko::test {
namespace {

// For what only the post office's own login may do.
constexpr uint32_t kNoGrantedRight = 0;

struct GuardedOperation {
  const char* what;
  const char* at;
  uint32_t right;
  std::function<KoError(const ApiHandle&)> run;
};

auto Setting(uint32_t id, auto value) {
  return [=](const ApiHandle& list) { return list.Set(id, value); };
}

auto Making(uint32_t code, const char* name) {
  return [=](const ApiHandle& list) { return KoAdd(list, nullptr, code, name); };
}

std::vector<GuardedOperation> GuardedOperations() {
  const auto destroying = [](const ApiHandle& list) { return KoDestroy(list); };
  return {
      {"add a user", "Ann", KO_RIGHT_ENTRIES,
       [](const ApiHandle& list) { return KoDirCreate(list, "Bob", 'L', "", "", ""); }},
      {"add a post office", "Ann", KO_RIGHT_ENTRIES, Making(KO_CREATE_POST_OFFICE, "South")},
      {"add a list", "Ann", KO_RIGHT_LISTS, Making(KO_CREATE_LIST, "Team")},
      {"add a board", "Ann", KO_RIGHT_BOARDS, Making(KO_CREATE_BOARD, "Jobs")},
      {"offer a board", "Ann", KO_RIGHT_BOARDS, Making(KO_CREATE_OFFERED_BOARD, "Chess")},
      {"add an unlisted board", "Ann", kNoGrantedRight, Making(KO_CREATE_UNLISTED_BOARD, "Quiet")},
      {"describe the post office", "Central", kNoGrantedRight, Setting(KO_ATTR_COMMENTS, "Us")},
      {"set its password", "Central", kNoGrantedRight, Setting(KO_ATTR_PASSWORD, "Other123")},
      {"set a password", "Ann", KO_RIGHT_PASSWORDS, Setting(KO_ATTR_PASSWORD, "Other123")},
      {"lift a lockout", "Ann", KO_RIGHT_PASSWORDS, Setting(KO_ATTR_LOCKED_OUT, 0U)},
      {"uncount a user", "Ann", KO_RIGHT_ENTRIES, Setting(KO_ATTR_UNCOUNTED, 1U)},
      {"set an address text", "Ann", KO_RIGHT_ENTRIES, Setting(KO_ATTR_ADDRESS_TEXT, "desk 4")},
      {"set property flags", "Ann", KO_RIGHT_PROPERTY_FLAGS,
       [](const ApiHandle& list) {
         uint32_t flags = 1;
         const uint16_t use_default = 0;
         return KoDirSetPropFlags(list, &flags, &use_default);
       }},
      {"move a user", "Ann", KO_RIGHT_ENTRIES,
       [](const ApiHandle& list) { return KoDirChangeAddress(list, "North", 1); }},
      {"mark a board", "#News", KO_RIGHT_PROPERTY_FLAGS, Setting(KO_ATTR_BOARD_MARK, 1U)},
      {"rename a user", "Ann", KO_RIGHT_ENTRIES, Setting(KO_ATTR_NAME, "Anne")},
      {"rename a list", "#Staff", KO_RIGHT_LISTS, Setting(KO_ATTR_NAME, "Crew")},
      {"rename a board", "#News", KO_RIGHT_BOARDS, Setting(KO_ATTR_NAME, "Olds")},
      {"delete a user", "Anne", KO_RIGHT_ENTRIES, destroying},
      {"delete a list", "#Crew", KO_RIGHT_LISTS, destroying},
      {"delete a board", "#Olds", KO_RIGHT_BOARDS, destroying},
  };
}

class DirectoryRightsTest : public DirectoryTest {
 protected:
  static KoError Try(const ApiSession& session, const GuardedOperation& operation) {
    KoRefresh(session);
    return operation.run(session.OpenAt(KO_TYPE_FILTERED_DIRECTORY, operation.at));
  }

  void SetRule(uint32_t property, uint32_t value) const {
    RequireOk(KoSetAttribute(administrator_.Open(KO_TYPE_PROPERTIES), property, &value));
  }
};

TEST_F(DirectoryRightsTest, EachOperationTakesItsOwnRightAndARefusalWritesNothing) {
  Add("Ann", 'L');
  Add("North", 'P');
  Make("#Staff", KO_CREATE_LIST);
  Make("#News", KO_CREATE_BOARD);
  std::vector<std::pair<uint32_t, ApiSession>> logins;
  logins.emplace_back(0, ApiSession(office_.path()));
  logins.emplace_back(0, office_.Guest());
  for (const uint32_t right : {0U, KO_RIGHT_ENTRIES, KO_RIGHT_LISTS, KO_RIGHT_BOARDS,
                               KO_RIGHT_PROPERTY_FLAGS, KO_RIGHT_PASSWORDS}) {
    logins.emplace_back(right, UserWith("Holder" + std::to_string(right), right));
  }

  for (const GuardedOperation& operation : GuardedOperations()) {
    SCOPED_TRACE(operation.what);
    const ApiSession* entitled = &administrator_;
    faults_.Reset();
    for (const auto& [right, session] : logins) {
      if ((right & operation.right) != 0) {
        entitled = &session;
      } else {
        EXPECT_EQ(Try(session, operation), KO_ERR_NOT_PERMITTED) << "with right " << right;
      }
    }
    EXPECT_EQ(faults_.Count(FileOperation::kWrite), 0);
    EXPECT_EQ(Try(*entitled, operation), KO_OK);
  }
}

TEST_F(DirectoryRightsTest, NobodyChangesWhatIsNoEntryOrIsReserved) {
  At("##Directory Updates");
  EXPECT_EQ(KoDestroy(all_), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(all_.Set(KO_ATTR_NAME, "Mine"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(At("Central").Set(KO_ATTR_KIND_LETTER, 'L'), KO_ERR_UNSUPPORTED);
  EXPECT_EQ(all_.Set(KO_ATTR_ADDRESS_TYPE, "SMTP"), KO_ERR_NOT_PERMITTED);

  all_.GoTo(KoCurrent(administrator_.Open(KO_TYPE_BOARDS)));  // a link
  EXPECT_EQ(KoDestroy(all_), KO_ERR_FAILED);
  EXPECT_EQ(all_.Set(KO_ATTR_COMMENTS, "Scribble"), KO_ERR_FAILED);
  EXPECT_EQ(KoDirChangeAddress(all_, "Central", 0), KO_ERR_FAILED);
}

TEST_F(DirectoryRightsTest, AGivenPasswordFollowsTheRules) {
  Add("Ann", 'L');
  SetRule(KO_PROPERTY_MIN_PASSWORD_LENGTH, 6);
  EXPECT_EQ(all_.Set(KO_ATTR_PASSWORD, "Short"), KO_ERR_NEW_PASSWORD_SHORT);
  ASSERT_EQ(all_.Set(KO_ATTR_PASSWORD, "Longer1"), KO_OK);
  EXPECT_EQ(TryLogIn("Ann"), KO_ERR_WRONG_PASSWORD);
  EXPECT_EQ(TryLogIn("Ann", "Longer1"), KO_OK);

  SetRule(KO_PROPERTY_REPLACE_GIVEN_PASSWORD, 1);
  ASSERT_EQ(all_.Set(KO_ATTR_PASSWORD, "Longer2"), KO_OK);
  EXPECT_EQ(TryLogIn("Ann", "Longer2"), KO_ERR_PASSWORD_EXPIRED);

  Add("Boss", 'A', "Ann");
  EXPECT_EQ(all_.Set(KO_ATTR_PASSWORD, "Longer3"), KO_ERR_FAILED);
}

TEST_F(DirectoryRightsTest, ARefusedPasswordLeavesTheOldOneOnThePlatformThatClearsFirst) {
  Add("Ann", 'L');
  const KoClientInfo client{0, 1, 501, 8, 0, 0, 3, 1, 33};
  const ApiSession session(office_.path(), {{KO_OPT_CLIENT_INFO, &client}});
  ASSERT_EQ(KoLoginSession(session, "Central", std::string(kAdministratorPassword).c_str()), KO_OK);
  const ApiHandle ann = session.OpenAt(KO_TYPE_DIRECTORY, "Ann");

  EXPECT_NE(ann.Set(KO_ATTR_PASSWORD, std::string(KO_PASSWORD_BLOCK_SIZE, 'x')), KO_OK);
  EXPECT_EQ(TryLogIn("Ann", "Anything"), KO_ERR_WRONG_PASSWORD);
  ASSERT_EQ(ann.Set(KO_ATTR_PASSWORD, "Other123"), KO_OK);
  EXPECT_EQ(TryLogIn("Ann"), KO_ERR_WRONG_PASSWORD);
  EXPECT_EQ(TryLogIn("Ann", "Other123"), KO_OK);
}

TEST_F(DirectoryRightsTest, ALockoutShowsAndIsLifted) {
  Add("Ann", 'L');
  SetRule(KO_PROPERTY_LOCKOUT_LIMIT, 1);
  EXPECT_EQ(all_.Number(KO_ATTR_LOCKED_OUT), 0U);
  EXPECT_NE(TryLogIn("Ann", "Guess"), KO_OK);
  EXPECT_EQ(all_.Number(KO_ATTR_LOCKED_OUT), 1U);
  EXPECT_EQ(all_.Set(KO_ATTR_PASSWORD, "Other123"), KO_ERR_LOCKED_OUT);
  EXPECT_EQ(all_.Set(KO_ATTR_LOCKED_OUT, 1U), KO_ERR_UNSUPPORTED);

  ASSERT_EQ(all_.Set(KO_ATTR_LOCKED_OUT, 0U), KO_OK);
  EXPECT_EQ(TryLogIn("Ann"), KO_OK);
  EXPECT_EQ(At("Central").TryGet(KO_ATTR_LOCKED_OUT), KO_ERR_FAILED);
}

TEST_F(DirectoryRightsTest, LoginMarksTellALiveSessionFromAnAbandonedOne) {
  Add("Ann", 'L');
  EXPECT_EQ(all_.Number(KO_ATTR_LOGIN_MARKS), 0U);
  EXPECT_EQ(all_.Number(KO_ATTR_ENTRY_LOGIN_DATE), 0U);

  const std::vector<KoOption> options = ApplicationOptions();
  KoError error = KO_OK;
  ApiHandle session(KoOpenRegisteredSession(office_.path().c_str(), KO_SESSION_PLAIN, &error,
                                            options.data(), static_cast<uint16_t>(options.size())),
                    KoCloseSession);
  ASSERT_EQ(KoLoginSession(session, "Ann", kUserPassword.c_str()), KO_OK);
  EXPECT_EQ(all_.Number(KO_ATTR_LOGIN_MARKS), KO_LOGIN_MARK_SESSION);
  session.Close();
  EXPECT_EQ(all_.Number(KO_ATTR_LOGIN_MARKS), KO_LOGIN_MARK_SESSION | KO_LOGIN_MARK_STALE);

  EXPECT_EQ(all_.Number(KO_ATTR_ENTRY_LOGIN_DATE), 0U);
  KoRefresh(all_);
  EXPECT_NE(all_.Number(KO_ATTR_ENTRY_LOGIN_DATE), 0U);
}

}  // namespace
}  // namespace ko::test

/*
 * Checks the calls that open sessions, log in and out, handle passwords, tell facts about the post
 * office and call back into the program. Most tests go through the public calls, but a few look
 * behind a handle at the engine's own session. The callbacks are plain function pointers, so what
 * they record is kept in static variables that each test clears first. Injected faults stand in
 * for a failing disk, a lack of memory or a damaged mailbox, and a later call then proves that the
 * session or the post office is still usable.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/caller_handle.h"
#include "api/registered_application.h"
#include "core/session/session.h"
#include "store/io/file_spec.h"
#include "store/io/trouble_event.h"
#include "store/pages/page_layout.h"
#include "store/records/store_change.h"
#include "support/api_fixture.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

using testing::ElementsAre;

class SessionCallsTest : public ApiTest {
 protected:
  const uint32_t ann_ = office_.AddUser("Smith, Ann");
};

uint16_t ApplicationIdOf(KoHandle session) {
  return ObjectBehind<Session>(session)->client().application_id;
}

TEST_F(SessionCallsTest, EachOpeningCallGivesASessionThatLogsIn) {
  // An id that could be no part of a client's version.
  EXPECT_EQ(KoRegisterApp("Mailer", 4711), 4711);
  const char* path = office_.path().c_str();
  const auto options = ApplicationOptions();
  // Starts as a failure, so that KO_OK afterwards must have been written by the call.
  KoError error = KO_ERR_FAILED;
  const ApiHandle sessions[] = {
      ApiHandle(KoOpenSession(path), KoCloseSession),
      ApiHandle(KoOpenServiceSession(path, "Gateway", 12, 0), KoCloseSession),
      ApiHandle(KoOpenRegisteredSession(path, KO_SESSION_REGISTERED, &error, options.data(), 3),
                KoCloseSession)};
  EXPECT_EQ(error, KO_OK);
  for (const ApiHandle& session : sessions) {
    EXPECT_EQ(session.Number(KO_ATTR_OBJECT_TYPE), KO_OBJECT_LAN_SESSION);
    EXPECT_EQ(KoLoginSession(session, "Ann Smith", kUserPassword.c_str()), KO_OK);
    EXPECT_EQ(KoLoginType(session), KO_LOGIN_USER);
    EXPECT_EQ(KoLogoutSession(session), KO_OK);
    EXPECT_EQ(KoLoginType(session), KO_LOGIN_NONE);
  }
  EXPECT_EQ(ApplicationIdOf(sessions[0]), 4711);
  // A service session brings an id of its own, which goes before the registered one.
  EXPECT_EQ(ApplicationIdOf(sessions[1]), 12);
}

TEST_F(SessionCallsTest, FailedOpenTellsItsCause) {
  const auto options = ApplicationOptions();
  // Starts as success for the same reason turned round: the cause must come from the call.
  // KoOpenSession has no such argument and can only answer null.
  KoError error = KO_OK;
  EXPECT_EQ(KoOpenRegisteredSession(temp_.path().c_str(), 0, &error, options.data(), 3), nullptr);
  EXPECT_EQ(error, KO_ERR_OPEN_FAILED);
  EXPECT_EQ(KoOpenRegisteredSession(office_.path().c_str(), 0, &error, nullptr, 0), nullptr);
  EXPECT_EQ(error, KO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(KoOpenSession(temp_.path().c_str()), nullptr);
}

TEST(RegisteredApplicationTest, LongNameIsCutAndNullKeepsIt) {
  KoRegisterApp(std::string(200, 'x').c_str(), 1);
  // Null leaves the name alone but still replaces the id. The 200 letters of the call before were
  // cut to 129.
  EXPECT_EQ(KoRegisterApp(nullptr, 7), 7);
  EXPECT_EQ(CurrentApplication().name.data(), std::string(129, 'x'));
  EXPECT_EQ(CurrentApplication().id, 7);
  EXPECT_EQ(KoVersion(), 8033);
}

TEST_F(SessionCallsTest, EveryKindOfCredentialsLogsIn) {
  // Moved from the string into a vector of just this size. A string has a terminator behind its
  // text, and reading one byte too many would go unnoticed there.
  const std::vector<char> block = [&] {
    const std::string stored = office_.LogIn("Ann Smith").Binary(KO_ATTR_PASSWORD_BLOCK);
    return std::vector<char>(stored.begin(), stored.end());
  }();
  ASSERT_EQ(block.size(), size_t{KO_PASSWORD_BLOCK_SIZE});
  KoCredentials typed{.kind = KO_CREDENTIALS_PASSWORD};
  std::strcpy(typed.proof.password, kUserPassword.c_str());
  KoCredentials stored{.kind = KO_CREDENTIALS_BLOCK, .proof = {.block = {KO_PASSWORD_BLOCK_SIZE}}};
  std::copy(block.begin(), block.end(), stored.proof.block.bytes);
  KoCredentials answered{.kind = KO_CREDENTIALS_CHALLENGE, .proof = {.challenge = {"4 o'clock"}}};
  // The response is made from the same challenge text and the password in capitals. It is copied
  // as bare characters, since copy adds no terminator.
  MakeChallengeDigest("4 o'clock", "LETMEIN9").copy(answered.proof.challenge.response, 32);

  const ApiSession session(office_.path());
  for (const KoCredentials& credentials : {typed, stored, answered}) {
    EXPECT_EQ(KoAlternateLoginSession(session, "Ann Smith", &credentials), KO_OK);
    // Without this the next kind of credentials would meet a session that is already logged in.
    KoLogoutSession(session);
  }
  // The sanitizer sees to it that the 65th byte is not read.
  EXPECT_LT(KoEncryptedLoginSession(session, "Ann Smith", block.data(), 65), KO_OK);
  EXPECT_EQ(KoEncryptedLoginSession(session, "Ann Smith", block.data(), 64), KO_OK);
  EXPECT_EQ(session.Number(KO_ATTR_USER_ID), ann_);
  KoLogoutSession(session);
  EXPECT_EQ(KoLoginGuestSession(session), KO_OK);
  EXPECT_EQ(KoLoginType(session), KO_LOGIN_GUEST);
}

TEST_F(SessionCallsTest, CredentialsWithoutAnEndOrAKindAreRefused) {
  const ApiSession session(office_.path());
  const auto credentials = std::make_unique<KoCredentials>();
  // Leaves no terminator anywhere and makes the kind an unknown one. The block is on the heap with
  // nothing of its own behind it, so a sanitizer can notice a search that runs past the end.
  std::memset(credentials.get(), 'x', sizeof(KoCredentials));
  EXPECT_EQ(KoAlternateLoginSession(session, "Ann Smith", credentials.get()),
            KO_ERR_WRONG_PASSWORD);
  credentials->kind = KO_CREDENTIALS_PASSWORD;  // longer than any password can be
  EXPECT_EQ(KoAlternateLoginSession(session, "Ann Smith", credentials.get()), KO_ERR_FAILED);
  credentials->kind = KO_CREDENTIALS_CHALLENGE;
  // The fill has left a wild pointer here, so it must be replaced before credentials of this kind
  // are used. The response is still nothing but x's and can't match.
  credentials->proof.challenge.text = "noon";
  EXPECT_EQ(KoAlternateLoginSession(session, "Ann Smith", credentials.get()),
            KO_ERR_WRONG_PASSWORD);
  credentials->proof.challenge.text = nullptr;
  EXPECT_EQ(KoAlternateLoginSession(session, "Ann Smith", credentials.get()), KO_ERR_FAILED);
}

TEST_F(SessionCallsTest, ThreeWrongPasswordsLockAUserOutUntilTheAdministratorLiftsThat) {
  const ApiSession session(office_.path());
  // The null password counts as a wrong one too and is the third, which locks the user out. The
  // cast is needed because the elements of the list must have one type.
  for (const char* wrong : {"one", "two", static_cast<const char*>(nullptr)}) {
    EXPECT_LT(KoLoginSession(session, "Ann Smith", wrong), KO_OK);
  }
  EXPECT_EQ(KoLoginSession(session, "Ann Smith", kUserPassword.c_str()), KO_ERR_LOCKED_OUT);

  const ApiSession administrator = office_.Administrator();
  const ApiHandle entry = administrator.OpenAt(KO_TYPE_DIRECTORY, "Smith, Ann");
  EXPECT_EQ(entry.Number(KO_ATTR_LOCKED_OUT), 1U);
  // Writing 0 lifts the lockout, after which the password that was just refused works in the same
  // session.
  EXPECT_EQ(entry.Set(KO_ATTR_LOCKED_OUT, 0), KO_OK);
  EXPECT_EQ(KoLoginSession(session, "Ann Smith", kUserPassword.c_str()), KO_OK);
}

TEST_F(SessionCallsTest, PasswordsChangeUpToTheirGreatestLength) {
  // One less than the block, which leaves room for the terminator: 63 characters for a block of
  // 64.
  const std::string longest(KO_PASSWORD_BLOCK_SIZE - 1, 'k');
  {
    const ApiSession ann = office_.LogIn("Ann Smith");
    EXPECT_EQ(KoChangePassword(ann, ""), KO_ERR_NEW_PASSWORD_SHORT);
    // One character too many changes nothing. The password isn't cut to fit, and the session goes
    // on to accept the longest one.
    EXPECT_EQ(KoChangePassword(ann, (longest + "k").c_str()), KO_ERR_FAILED);
    EXPECT_EQ(KoChangePassword(ann, longest.c_str()), KO_OK);
    EXPECT_EQ(KoVerifyOldPassword(ann, kUserPassword.c_str()), KO_ERR_FAILED);
    EXPECT_EQ(KoVerifyOldPassword(ann, longest.c_str()), KO_OK);
    EXPECT_EQ(KoChangeCallPassword(ann, "Ring"), KO_ERR_NOT_PERMITTED);
  }
  EXPECT_EQ(KoLoginType(office_.LogIn("Ann Smith", longest)), KO_LOGIN_USER);
  // 63 characters and 7 more. If the password were cut to 63 it would match, so this must fail and
  // not log in.
  EXPECT_EQ(KoLoginSession(ApiSession(office_.path()), "Ann Smith", (longest + "sixmore").c_str()),
            KO_ERR_FAILED);

  const ApiSession administrator = office_.Administrator();
  EXPECT_EQ(KoChangeCallPassword(administrator, "Ring"), KO_OK);
  EXPECT_EQ(KoVerifyOldCallPassword(administrator, "Ring"), KO_OK);
  EXPECT_EQ(KoVerifyOldCallPassword(administrator, "Knock"), KO_ERR_WRONG_PASSWORD);
}

TEST_F(SessionCallsTest, TextFactsAreCopiedWholeOrNotAtAll) {
  char none[64];
  EXPECT_EQ(KoAdminName(office_.Administrator(), none, sizeof none), 0);
  // Until now there was no administrator, and KoAdminName answered 0. From here on Ann is the one
  // whose name it gives.
  ASSERT_EQ(office_.Administrator().Set(KO_ATTR_ADMINISTRATOR_ID, ann_), KO_OK);
  // A long one, but Windows must still be able to open the files in it.
  std::string path = office_.path();
  while (path.size() < 230) path += "/.";
  // Each "/." adds two characters and still means the same directory, so the path has grown long
  // without a deep tree on the disk.
  const ApiSession ann(path, "Ann Smith", kUserPassword);

  uint32_t mailbox = 0;
  // The calls don't agree on what they return. KoAdminName gives 10 for the 10 letters of "Smith,
  // Ann", while KoPostOfficeName gives 8 for the 7 of "Central" and so counts the terminator.
  // KoPostOfficePath gives 0 or -1. KoUserID gives 0 in both cases, so its result doesn't tell a
  // caller that the name didn't fit.
  const struct {
    std::function<int(char*, uint16_t)> call;
    std::string text;
    int fitting, too_small;
  } facts[] = {
      {[&](char* to, uint16_t size) { return KoAdminName(ann, to, size); }, "Smith, Ann", 10, 0},
      {[&](char* to, uint16_t size) { return KoPostOfficeName(ann, to, size); }, "Central", 8, 0},
      {[&](char* to, uint16_t size) { return KoPostOfficePath(ann, to, size); }, path, 0, -1},
      {[&](char* to, uint16_t size) { return KoUserID(ann, &mailbox, to, size); }, "Ann Smith", 0,
       0}};
  for (const auto& fact : facts) {
    SCOPED_TRACE(fact.text);
    const auto length = static_cast<uint16_t>(fact.text.size());
    std::vector<char> buffer(length + 1U, '?');
    // The size passed has room for the text but not for its terminator. Nothing may be written
    // then, and the question marks would show even a partial copy.
    EXPECT_EQ(fact.call(buffer.data(), length), fact.too_small);
    EXPECT_THAT(buffer, testing::Each('?'));
    EXPECT_EQ(fact.call(buffer.data(), static_cast<uint16_t>(length + 1)), fact.fitting);
    EXPECT_EQ(buffer.data(), fact.text);
  }
  EXPECT_EQ(mailbox, ann.Number(KO_ATTR_MAILBOX));
  EXPECT_EQ(KoAdminLoggedIn(ann), 1);
}

TEST_F(SessionCallsTest, NumberFactsNeedALogin) {
  const ApiSession session(office_.path(), {}, KO_SESSION_REGISTERED);
  // 77 is a mark that shows later whether a call has written to the variable.
  uint32_t number = 77;
  uint32_t time = 77;
  EXPECT_EQ(KoPostOfficeCreateDate(session, &number), KO_ERR_FAILED);
  EXPECT_EQ(KoUserID(session, &number, nullptr, 0), KO_ERR_FAILED);
  EXPECT_EQ(KoTrashEnabled(session), 0);
  // Unlike the trash, this is answered with 1 even before a login.
  EXPECT_EQ(KoFaxEnabled(session), 1);

  ASSERT_EQ(KoLoginSession(session, "Ann Smith", kUserPassword.c_str()), KO_OK);
  EXPECT_EQ(KoPostOfficeLifetime(session, &number), KO_OK);
  // KoPostOfficeLifetime reports success and still leaves the number as it was, so a caller has to
  // give it a value beforehand.
  EXPECT_EQ(number, 77U);
  EXPECT_EQ(KoPostOfficeCreateDate(session, &number), KO_OK);
  EXPECT_EQ(number, session.Number(KO_ATTR_CREATION_DATE));
  EXPECT_EQ(KoLastReclaimDateTime(session, &number, &time), KO_OK);
  EXPECT_EQ(time, session.Number(KO_ATTR_RECLAIM_TIME));
  // Not the preference that a registered session has under the same id.
  EXPECT_EQ(KoUserID(session, &number, nullptr, 0), KO_OK);
  EXPECT_EQ(number, office_.LogIn("Ann Smith").Number(KO_ATTR_MAILBOX));
  EXPECT_EQ(KoAdminLoggedIn(session), 0);
}

TEST_F(SessionCallsTest, ChoicesLastForTheSession) {
  const ApiSession ann = office_.LogIn("Ann Smith");
  EXPECT_EQ(KoGetAutoReceipt(ann), 1);
  KoSetAutoReceipt(ann, 0);
  EXPECT_EQ(KoGetAutoReceipt(ann), 0);

  // 70000 doesn't fit into 16 bits and would come back as 4464 if it were cut. The kind and the
  // library version aren't passed here: the library fills them in.
  KoSetSender(ann, 5, 6, 70000);
  KoSenderBlock sender{};
  ASSERT_EQ(KoGetAttribute(ann, KO_ATTR_SENDER_PROGRAM, &sender), KO_OK);
  EXPECT_THAT((std::vector<uint32_t>{sender.kind, sender.first, sender.second,
                                     sender.library_version, sender.value}),
              ElementsAre(3, 5, 6, 8033, 70000));
}

TEST_F(SessionCallsTest, LockCallbackHearsOfAWaitAndCanCallTheLibraryAndGiveUp) {
  const ApiSession holder = office_.Administrator();
  const ApiSession waiter = office_.Administrator();
  // The holder has a change of the directory under way for as long as this variable lives. The
  // waiter's write needs the same file and has to wait for it until the end of the test.
  auto change = RequireStep(
      StoreChange::Begin(ObjectBehind<Session>(holder)->GetPostOfficeHandle(), kDirectoryFile));

  static KoHandle asked;
  static std::vector<uint32_t> heard;
  asked = waiter;
  heard.clear();
  KoSetLockCallBack(waiter, [](uint32_t code) -> uint32_t {
    heard.push_back(code);
    // Calls the library from within the callback, which must neither hang nor fail. A nonzero
    // answer gives up the wait. That happens at the third call, when three codes have been heard.
    return KoLoginType(asked) == KO_LOGIN_POST_OFFICE && heard.size() == 3;
  });
  EXPECT_EQ(waiter.Set(KO_ATTR_SITE_NUMBER_1, 5), KO_ERR_LOCK_TIMEOUT);
  // The end of the wait is reported even though the callback gave up, which makes four codes.
  EXPECT_THAT(heard, ElementsAre(KO_LOCK_WAIT_BEGUN, KO_LOCK_WAIT_GOES_ON, KO_LOCK_WAIT_GOES_ON,
                                 KO_LOCK_WAIT_OVER));

  // Without a callback the wait still ends in a timeout, and the count of four shows that the old
  // function is no longer called.
  KoSetLockCallBack(waiter, nullptr);
  EXPECT_EQ(waiter.Set(KO_ATTR_SITE_NUMBER_1, 5), KO_ERR_LOCK_TIMEOUT);
  EXPECT_EQ(heard.size(), 4U);
}

TEST_F(SessionCallsTest, ErrorProcedureHearsOfLastingTrouble) {
  const ApiSession administrator = office_.Administrator();
  static std::vector<uint32_t> events;
  events.clear();
  KoSetSessionErrorProc(administrator,
                        [](uint32_t event, uint32_t, uint32_t) { events.push_back(event); });
  // The fault is a lasting one, so trying again can't get past it and the trouble reaches the
  // procedure.
  faults_.Inject({.operation = FileOperation::kWrite, .file = "qvpods", .times = kLasting});
  EXPECT_LT(administrator.Set(KO_ATTR_SITE_NUMBER_1, 5), KO_OK);
  // Other events may be reported along with this one.
  EXPECT_THAT(events, testing::Contains(static_cast<uint32_t>(TroubleEvent::kWrite)));
}

// The engine goes on with the session after the procedure, up to the end of the call.
TEST_F(SessionCallsTest, ErrorProcedureMayCloseItsSession) {
  static ApiSession* closing = nullptr;
  static int calls = 0;
  ApiSession administrator = office_.Administrator();
  // The procedure can't capture the session, so it finds it through this pointer. The session must
  // not be const, because the procedure closes it.
  closing = &administrator;
  calls = 0;
  KoSetSessionErrorProc(administrator, [](uint32_t, uint32_t, uint32_t) {
    ++calls;
    // Closing succeeds in the middle of KO_ATTR_SITE_NUMBER_1 being set, and the failed call must
    // still return its error properly.
    EXPECT_EQ(closing->Close(), KO_OK);
  });
  faults_.Inject({.operation = FileOperation::kWrite, .file = "qvpods", .times = kLasting});
  EXPECT_LT(administrator.Set(KO_ATTR_SITE_NUMBER_1, 5), KO_OK);
  EXPECT_GE(calls, 1);
  // With the disk working again, adding a user shows that the closed session left nothing locked.
  faults_.Reset();
  office_.AddUser("Young, Cat");
}

// A key that is being tried is no trouble when it fails, whatever the cause: a wrong password or a
// damaged first page look the same.
TEST_F(SessionCallsTest, DamagedFirstPageOfAMailboxIsAWrongPasswordAndSparesTheSession) {
  // The damage is done on purpose and is never repaired, so a check at the end would find it.
  SkipFinalCheck();
  // Ann's session closes when the lambda returns, so nobody has the mailbox open when its file is
  // damaged.
  const std::string mailbox = [&] {
    const ApiSession ann = office_.LogIn("Ann Smith");
    return BuildStoreFileName(office_.path(), {StoreFileId(ann.Number(KO_ATTR_MAILBOX)), 0});
  }();
  FlipByte(mailbox, kFirstPageOffset + 100);

  const ApiSession session(office_.path());
  static std::vector<uint32_t> events;
  events.clear();
  KoSetSessionErrorProc(session,
                        [](uint32_t event, uint32_t, uint32_t) { events.push_back(event); });
  EXPECT_EQ(KoLoginSession(session, "Ann Smith", kUserPassword.c_str()), KO_ERR_WRONG_PASSWORD);
  EXPECT_THAT(events, testing::IsEmpty());
  // The same session that met the damaged page must still be able to log in as somebody else.
  EXPECT_EQ(
      KoLoginSession(session, office_.name().c_str(), std::string(kAdministratorPassword).c_str()),
      KO_OK);
  EXPECT_EQ(KoLoginType(session), KO_LOGIN_POST_OFFICE);
}

TEST_F(SessionCallsTest, FailedAllocationIsAnAnswerAndLeavesNoLock) {
  const ApiSession administrator = office_.Administrator();
  const ApiHandle directory = administrator.Open(KO_TYPE_DIRECTORY);
  // The exception comes up from inside the engine, at the opening of a file whose name begins with
  // "u0". It has to be turned into an error code before it reaches the caller.
  faults_.BeforeEachCall([](const FileCall& call) {
    if (call.operation == FileOperation::kOpen && call.name.starts_with("u0")) {
      throw std::bad_alloc();
    }
  });
  EXPECT_EQ(KoDirCreate(directory, "Jones, Bob", KO_LETTER_USER, nullptr, nullptr, nullptr),
            KO_ERR_NO_MEMORY);
  faults_.BeforeEachCall(nullptr);
  // Adds another user to the same directory, which would fail if the call that was broken off had
  // kept its lock.
  office_.AddUser("Young, Cat");
}

}  // namespace
}  // namespace ko::test

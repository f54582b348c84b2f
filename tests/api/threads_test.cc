// These run under the thread sanitizer too, on the real clock and file system.

#include <gmock/gmock.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/api_mail.h"

namespace ko::test {
namespace {

void RunInThreads(int count, const std::function<void(int)>& body) {
  std::vector<std::jthread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
}

TEST(ThreadsTest, SeveralThreadsOpenSessionsAndSendAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kEach = 5;
  const ApiPostOffice office;
  const ApiSession shared = office.NewUser("Smith, Ann");

  RunInThreads(kThreads, [&](int thread) {
    const std::string name = "Sender" + std::to_string(thread);
    const ApiSession own = office.NewUser(name);
    for (int i = 0; i < kEach; ++i) {
      KoRegisterApp(name.c_str(), static_cast<uint16_t>(thread));
      EXPECT_NE(ApiHandle(KoOpenSession(office.path().c_str()), KoCloseSession).get(), nullptr);
      EXPECT_EQ(SendMail(own, {.subject = name, .to = {"Smith, Ann"}, .items = {{"a", name}}}),
                KO_OK);
      EXPECT_THAT(InboxSubjects(shared), testing::Contains(name));
    }
  });

  const std::vector<ReceivedMail> inbox = ReadInbox(shared);
  EXPECT_EQ(inbox.size(), size_t{kThreads * kEach});
  for (const ReceivedMail& mail : inbox) EXPECT_EQ(mail.items.at(0).content, mail.sender);
  EXPECT_THAT(CheckPostOffice(office.path()), testing::IsEmpty());
}

TEST(ThreadsTest, CriteriaFunctionRunsOutsideTheLock) {
  const ApiPostOffice office;
  const ApiSession session = office.NewUser("Smith, Ann");
  const ApiHandle view(KoOpenExtended(session, nullptr, KO_TYPE_DIRECTORY, nullptr));
  const KoCriteriaFunc ask_another_thread = [](KoHandle list, void* /*user_data*/) -> uint32_t {
    uint32_t kind = 0;
    std::thread([&] { KoGetAttribute(list, KO_ATTR_ENTRY_KIND, &kind); }).join();
    return kind == KO_KIND_USER;
  };
  ASSERT_EQ(KoSetCriteriaFunc(view, ask_another_thread, nullptr), KO_OK);
  EXPECT_THAT(view.Names(), testing::ElementsAre("Smith, Ann"));
}

TEST(ThreadsTest, TaskCallbackHoldsTheLockAndCanCallTheLibrary) {
  const ApiPostOffice office;
  const ApiSession session = office.NewUser("Smith, Ann");
  const ApiHandle message = Compose(session, {.subject = "Note", .to = {"Smith, Ann"}});

  static KoHandle asked;
  static std::future<uint16_t> locked_call;
  asked = session;
  KoSetTaskCallBack(session, [](KoTaskProgress* progress) -> uint16_t {
    if (progress->operation != KO_TASK_SUBMIT || progress->state != KO_TASK_STARTED) return 1;
    EXPECT_EQ(KoType(static_cast<KoHandle>(progress->context)), KO_TYPE_MESSAGES);
    EXPECT_EQ(std::async(std::launch::async, [] { return KoRegisterApp("Eager", 3); }).get(), 3);
    locked_call = std::async(std::launch::async, [] { return KoLoginType(asked); });
    EXPECT_EQ(locked_call.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    return 1;
  });
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_EQ(locked_call.get(), KO_LOGIN_USER);
}

}  // namespace
}  // namespace ko::test

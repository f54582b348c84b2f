// A user who waits for an address gives up his mailbox when a new entry adopts him, unless it holds
// mail. Here a sender in one process writes to him while the adoption runs in another, race after
// race. KO_ADOPTION_RACES sets how many.

#include <gmock/gmock.h>

#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/path.h"
#include "store/io/trouble_log.h"
#include "support/api_fixture.h"
#include "support/child_process.h"
#include "support/temp_directory.h"

namespace ko::test {
namespace {

// The first copy waits 0, 3, 6 ... 27 ms: on a busy machine an adoption can take longer than the
// shorter waits, and then every mailbox would have mail before the adoption looked.
constexpr int kDelays = 10;
constexpr uint32_t kDelayStep = 3;  // milliseconds

std::string Waiting(int race) { return "Waiting " + std::to_string(race); }
std::string Target(int race) { return "Target " + std::to_string(race); }

bool HasMailbox(const ApiPostOffice& office, const std::string& name) {
  return office.Administrator().OpenAt(KO_TYPE_DIRECTORY, name).Number(KO_ATTR_MAILBOX) != 0;
}

// What the inbox of the user of that name holds. He must have a mailbox.
std::vector<std::string> MailOf(const ApiPostOffice& office, const std::string& name) {
  const ApiSession administrator = office.Administrator();
  const ApiHandle directory = administrator.OpenAt(KO_TYPE_DIRECTORY, name);
  // An alias has no login of its own, so he comes home first.
  if (directory.Number(KO_ATTR_ALIAS_TARGET) != 0) {
    RequireOk(KoDirChangeAddress(directory, office.name().c_str(), 0), name);
  }
  return InboxSubjects(office.LogIn(name));
}

TEST(AdoptionRaceTest, NoMailThatWasAcknowledgedGoesWithTheMailbox) {
  const ApiPostOffice office;
  const TempDirectory diary;
  const int races = std::stoi(EnvironmentValue("KO_ADOPTION_RACES").value_or("100"));
  office.AddUser("Sender");
  {
    const ApiSession administrator = office.Administrator();
    const ApiHandle directory = administrator.Open(KO_TYPE_DIRECTORY);
    for (int race = 0; race < races; ++race) {
      RequireOk(KoDirCreate(directory, Waiting(race).c_str(), KO_LETTER_USER, nullptr, nullptr,
                            kUserPassword.c_str()));
      RequireOk(directory.Set(KO_ATTR_ADDRESS_TEXT, Target(race)));
    }
  }

  const ProcessSignal sender_ready;
  const ProcessSignal adopter_ready;
  ASSERT_TRUE(RunInChildren(2, [&](int role) {
    if (role == 0) {
      // The sender goes on writing until the adoption is over, and notes each acknowledged copy.
      const ApiSession sender = office.LogIn("Sender");
      std::ostringstream acknowledged;
      for (int race = 0; race < races; ++race) {
        sender_ready.Send();
        adopter_ready.Await();
        const std::string done = "adopted " + std::to_string(race);
        // The first copy comes at a different moment of the adoption each time.
        qvSleep(static_cast<uint32_t>(race % kDelays) * kDelayStep);
        for (int copy = 0; !diary.Has(done); ++copy) {
          const std::string subject = std::to_string(race) + "#" + std::to_string(copy);
          const ApiHandle message = Compose(sender, {.subject = subject, .to = {Waiting(race)}});
          RequireOk(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U), subject);
          if (KoSend(message) == KO_OK) acknowledged << subject << '\n';
        }
      }
      diary.Write("acknowledged", acknowledged.str());
    } else {
      const ApiSession administrator = office.Administrator();
      const ApiHandle directory = administrator.Open(KO_TYPE_DIRECTORY);
      for (int race = 0; race < races; ++race) {
        adopter_ready.Send();
        sender_ready.Await();
        EXPECT_EQ(KoDirCreate(directory, Target(race).c_str(), KO_LETTER_USER, nullptr, nullptr,
                              kUserPassword.c_str()),
                  KO_OK)
            << Target(race);
        diary.Write("adopted " + std::to_string(race), "");
      }
    }
  }));

  std::multiset<std::string> acknowledged;
  std::istringstream lines(diary.Read("acknowledged"));
  for (std::string subject; std::getline(lines, subject);) acknowledged.insert(subject);
  std::multiset<std::string> arrived;
  int given_up = 0;
  for (int race = 0; race < races; ++race) {
    for (const std::string& subject : MailOf(office, Target(race))) arrived.insert(subject);
    if (!HasMailbox(office, Waiting(race))) {
      ++given_up;
      continue;
    }
    for (const std::string& subject : MailOf(office, Waiting(race))) arrived.insert(subject);
  }
  // The files of a mailbox that is given up cannot go while a delivery that is about to find it
  // gone has it open. The entry stands all the same, and the operator is told.
  std::istringstream log(ReadWholeFile(JoinPath(office.path(), std::string(kTroubleLogName))));
  int kept_files = 0;
  for (std::string line; std::getline(log, line);) {
    kept_files += line.find("/S=Warn /E=Write") != std::string::npos &&
                  line.find("/F=qvpods.00") != std::string::npos;
  }
  std::cout << races << " races, " << given_up << " mailboxes given up (" << kept_files
            << " of them left on disk), " << acknowledged.size() << " copies acknowledged, "
            << arrived.size() << " arrived\n";
  EXPECT_EQ(arrived, acknowledged);
  EXPECT_GT(given_up, 0);
  EXPECT_LT(given_up, races);
  EXPECT_THAT(CheckWholePostOffice(office.path(), Leftovers::kAreAllowed), testing::IsEmpty());
}

}  // namespace
}  // namespace ko::test

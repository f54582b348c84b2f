// Sixteen clients live in one post office at once. As it stands this runs on the local file system.
// scripts/test-cluster runs it on a distributed one, through these variables:
//
//   TMPDIR           the first mount, in which the post office is made
//   KO_SECOND_MOUNT  the same directory through another mount, which every other client uses
//   KO_ROUNDS        how many messages each client sends
//   KO_IN_MID_RUN    a command for the moment when one client is half-way

#include <gmock/gmock.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/host.h"
#include "platform/path.h"
#include "support/child_process.h"
#include "support/filing_fixture.h"

namespace ko::test {
namespace {

constexpr int kClients = 16;

std::string ClientName(int client) { return "Client" + std::to_string(client % kClients); }

std::vector<MailItem> ContentFor(const std::string& subject) {
  std::string text;
  for (size_t size = 200 + std::hash<std::string>{}(subject) % 4000; text.size() < size;) {
    text += subject;
  }
  return {{"Text", text}};
}

// One user's mail program. It keeps a diary, a line for each copy that it sent or took in:
// "sent" or "took", the subject, the recipient.
class MailClient {
 public:
  MailClient(const std::string& path, int number)
      : number_(number), session_(path, ClientName(number), kUserPassword) {}

  void Send(int round) {
    const std::string subject = ClientName(number_) + "#" + std::to_string(round);
    // Everybody writes to the first client, so that one mailbox is fought over.
    const std::vector<std::string> to = {ClientName(0), ClientName(1 + (number_ + round) % 15)};
    const ApiHandle message =
        Compose(session_, {.subject = subject, .to = to, .items = ContentFor(subject)});
    RequireOk(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U));
    ASSERT_EQ(KoSend(message), KO_OK) << subject;
    for (const std::string& name : to) diary_ << "sent " << subject << ' ' << name << '\n';
  }

  // Reads what has come, and files or deletes it. Answers false when a read failed: one without the
  // lock may meet half a commit, and the message then waits for the next look.
  bool EmptyInbox() {
    const ApiHandle kept = OpenOwnFolder(session_, "Kept");
    const ApiHandle inbox = OpenInbox(session_);
    while (KoFirst(inbox) != 0) {
      ReceivedMail mail;
      try {
        mail = ReadMail(session_, inbox);
      } catch (const std::runtime_error&) {
        return false;
      }
      EXPECT_EQ(mail.items, ContentFor(mail.subject));
      RequireOk(++taken_ % 2 == 0 ? KoDestroy(inbox) : MoveMessage(kept, inbox), "filing");
      diary_ << "took " << mail.subject << ' ' << ClientName(number_) << '\n';
    }
    return true;
  }

  void CheckKeptMail() const {
    for (const ReceivedMail& mail : ReadAllMail(session_, OpenOwnFolder(session_, "Kept"))) {
      EXPECT_EQ(mail.items, ContentFor(mail.subject));
    }
  }

  std::string diary() const { return diary_.str(); }

 private:
  int number_;
  ApiSession session_;
  int taken_ = 0;
  std::ostringstream diary_;
};

TEST(ManyClientsTest, EveryMessageThatWasSentArrivesExactlyOnce) {
  const ApiPostOffice office;
  const TempDirectory diaries;
  const std::string paths[] = {
      office.path(),
      JoinPath(
          EnvironmentValue("KO_SECOND_MOUNT").value_or(std::string(DirectoryOf(office.path()))),
          LastName(office.path()))};
  const int rounds = std::stoi(EnvironmentValue("KO_ROUNDS").value_or("8"));
  const std::optional<std::string> in_mid_run = EnvironmentValue("KO_IN_MID_RUN");
  for (int number = 0; number < kClients; ++number) office.AddUser(ClientName(number));

  ASSERT_TRUE(RunInChildren(kClients, [&](int number) {
    MailClient client(paths[number % 2], number);
    for (int round = 0; round < rounds; ++round) {
      if (in_mid_run && number == 1 && round == rounds / 2) {
        EXPECT_EQ(std::system(in_mid_run->c_str()), 0);
      }
      client.Send(round);
      client.EmptyInbox();
    }
    diaries.Write(ClientName(number), client.diary());
  }));

  std::stringstream lines;
  for (int number = 0; number < kClients; ++number) {
    MailClient client(paths[(number + 1) % 2], number);
    EXPECT_TRUE(client.EmptyInbox());
    client.CheckKeptMail();
    lines << diaries.Read(ClientName(number)) << client.diary();
  }
  std::map<std::string, std::map<std::string, int>> copies;
  for (std::string deed, copy; lines >> deed && std::getline(lines, copy);) ++copies[deed][copy];
  EXPECT_EQ(copies["sent"].size(), static_cast<size_t>(2 * kClients * rounds));
  EXPECT_EQ(copies["took"], copies["sent"]);
  for (const std::string& path : paths) EXPECT_THAT(CheckWholePostOffice(path), testing::IsEmpty());
}

}  // namespace
}  // namespace ko::test

/*
 * Builds the post office that the fault and kill sweeps work on, and defines the calls that they
 * interrupt. Each operation comes as a pair: a function that does all the groundwork and returns
 * the one call to strike, and a check that logs in anew to see whether the work was done. The
 * groundwork stays outside the returned call, so that a fault injected between the two hits only
 * the call under test. After a strike the fixture's methods look for held locks, lost or altered
 * mail, and whether new mail still gets through. Rounds number the subjects, names and passwords,
 * so that one round's result cannot pass for another's.
 */
#include "faults/swept_operations.h"

#include <array>
#include <map>
#include <ostream>
#include <stdexcept>

#include "platform/file.h"
#include "store/pages/page_layout.h"
#include "support/filing_fixture.h"

namespace ko::test {
namespace {

const std::string kSender = "Smith, Ann";
const std::string kReader = "Jones, Bob";
const std::string kChanger = "Young, Cat";
const std::string kKeptFolder = "Kept";

std::string Numbered(const std::string& text, int number) { return text + std::to_string(number); }

// The earlier messages in the order in which the rounds take them. Their ranges, once free, meet an
// extent behind, one in front, none, one on either side, and the end of the file.
constexpr std::array<int, kSweptRounds> kTakenMessages = {0, 1, 22, 3, 2, 23};

// Throws for a round outside the table.
std::string TakenSubject(int round) {
  return Numbered("Earlier", kTakenMessages.at(static_cast<size_t>(round)));
}

// The text depends on the subject alone, so a reader can work out what a message must hold without
// a stored copy. "Earlier0" and its space are 9 characters, so 134 repeats give 1206.
std::vector<MailItem> ItemsOf(const std::string& subject) {
  std::string text;
  while (text.size() < 1200) text += subject + ' ';
  return {{"Text", text}};
}

// Stops short of sending, so that the caller decides whether KoSend is part of the setup or the
// call under test.
ApiHandle ComposeForReader(const ApiSession& session, const std::string& subject) {
  ApiHandle message =
      Compose(session, {.subject = subject, .to = {kReader}, .items = ItemsOf(subject)});
  RequireOk(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U));
  return message;
}

// By subject, the items of all that can be read in the list.
using ReadableMail = std::map<std::string, std::vector<MailItem>>;

// A message that cannot be read is passed over and the walk goes on, so it shows up later as a
// subject missing from found. Of two messages with one subject, the last one read is kept.
void CollectReadable(const ApiSession& session, const ApiHandle& messages, ReadableMail& found) {
  for (uint32_t id = KoFirst(messages); id != 0; id = KoNext(messages)) {
    try {
      ReceivedMail mail = ReadMail(session, messages);
      found[mail.subject] = std::move(mail.items);
    } catch (const std::runtime_error&) {
      continue;
    }
  }
}

bool Holds(const ApiSession& session, const ApiHandle& messages, const std::string& subject) {
  // The order matters: Find puts the handle on the message that ReadItems then reads.
  return messages.Find(subject, KO_ATTR_SUBJECT) != 0 &&
         ReadItems(session, messages) == ItemsOf(subject);
}

bool InboxHolds(const ApiPostOffice& office, const std::string& subject) {
  const ApiSession reader = office.LogIn(kReader);
  return Holds(reader, OpenInbox(reader), subject);
}

// Asks KoLoginSession directly and compares its answer, so a refused password gives false.
bool CanLogIn(const ApiPostOffice& office, const std::string& name, const std::string& password) {
  return KoLoginSession(ApiSession(office.path()), name.c_str(), password.c_str()) == KO_OK;
}

// The session is kept in the stage because the call made later works through handles opened from
// it.
void StandOnEarlierMessage(const ApiPostOffice& office, int round, OperationStage& stage) {
  stage.session = office.LogIn(kReader);
  stage.first = OpenInbox(stage.session);
  stage.first.GoTo(TakenSubject(round), KO_ATTR_SUBJECT);
}

using Call = std::function<KoError()>;

// The returned call refers to the stage and does not copy it, so the stage has to outlive the call
// and stay where it is. The other Prepare functions work the same way.
Call PrepareSend(const ApiPostOffice& office, int round, OperationStage& stage) {
  stage.session = office.LogIn(kSender);
  stage.first = ComposeForReader(stage.session, Numbered("New", round));
  return [&stage] { return KoSend(stage.first); };
}

bool IsSent(const ApiPostOffice& office, int round) {
  return InboxHolds(office, Numbered("New", round));
}

Call PrepareMove(const ApiPostOffice& office, int round, OperationStage& stage) {
  StandOnEarlierMessage(office, round, stage);
  stage.second = OpenOwnFolder(stage.session, kKeptFolder);
  return [&stage] { return MoveMessage(stage.second, stage.first); };
}

// Looks only in the inbox, so it also holds for a message that was moved.
bool IsDeleted(const ApiPostOffice& office, int round) {
  const ApiSession reader = office.LogIn(kReader);
  return OpenInbox(reader).Find(TakenSubject(round), KO_ATTR_SUBJECT) == 0;
}

// A message found in both folders, or in the right one with a damaged text, does not count as
// moved.
bool IsMoved(const ApiPostOffice& office, int round) {
  const ApiSession reader = office.LogIn(kReader);
  return Holds(reader, OpenOwnFolder(reader, kKeptFolder), TakenSubject(round)) &&
         IsDeleted(office, round);
}

Call PrepareDelete(const ApiPostOffice& office, int round, OperationStage& stage) {
  StandOnEarlierMessage(office, round, stage);
  return [&stage] { return KoDestroy(stage.first); };
}

Call PrepareUserCreation(const ApiPostOffice& office, int round, OperationStage& stage) {
  stage.session = office.Administrator();
  stage.first = stage.session.Open(KO_TYPE_DIRECTORY);
  // The name is held by value, since the call runs after this function has returned.
  return [&stage, name = Numbered("User", round)] {
    return KoDirCreate(stage.first, name.c_str(), KO_LETTER_USER, nullptr, nullptr,
                       kUserPassword.c_str());
  };
}

bool IsUserCreated(const ApiPostOffice& office, int round) {
  return CanLogIn(office, Numbered("User", round), kUserPassword);
}

// Round 0 logs in with Secret0 and sets Secret1, which round 1 then needs for its login. Rounds
// therefore have to run in order, each on the office that the one before it left finished.
Call PreparePasswordChange(const ApiPostOffice& office, int round, OperationStage& stage) {
  stage.session = office.LogIn(kChanger, Numbered("Secret", round));
  return [&stage, password = Numbered("Secret", round + 1)] {
    return KoChangePassword(stage.session, password.c_str());
  };
}

bool IsPasswordChanged(const ApiPostOffice& office, int round) {
  return CanLogIn(office, kChanger, Numbered("Secret", round + 1));
}

const std::string kRemotePostOffice = "Branch";
// Enough for some of the pages that the deletion parks to leave the cache before its commit.
constexpr int kRemoteUsers = 56;

std::string RemoteUser(int number) { return Numbered("Branch user ", number); }

// The round is ignored because there is a single remote post office, which can be deleted once
// until the files are restored.
Call PrepareRemotePostOfficeDeletion(const ApiPostOffice& office, int /*round*/,
                                     OperationStage& stage) {
  stage.session = office.Administrator();
  stage.first = stage.session.Open(KO_TYPE_FILTERED_DIRECTORY);
  stage.first.GoTo(kRemotePostOffice);
  return [&stage] {
    const uint16_t cascade = 1;
    return KoDestroyCascade(stage.first, &cascade);
  };
}

// Also asks for each user by name, so a deletion that took the post office but left some of its
// users does not pass.
bool IsRemotePostOfficeDeleted(const ApiPostOffice& office, int /*round*/) {
  const ApiSession administrator = office.Administrator();
  const ApiHandle directory = administrator.Open(KO_TYPE_FILTERED_DIRECTORY);
  if (directory.Find(kRemotePostOffice) != 0) return false;
  for (int number = 0; number < kRemoteUsers; ++number) {
    if (directory.Find(RemoteUser(number)) != 0) return false;
  }
  return true;
}

}  // namespace

// Kept apart from SweptOperations because it needs AddRemotePostOffice to have run and cannot be
// repeated round after round.
const SweptOperation& LargeDirectoryChange() {
  static const SweptOperation kOperation = {
      "DeleteRemotePostOffice", PrepareRemotePostOfficeDeletion, IsRemotePostOfficeDeleted};
  return kOperation;
}

// Only Delete is marked as deleting. A moved message can still be read in the kept folder, so Move
// needs no such allowance when the earlier mail is counted.
const std::vector<SweptOperation>& SweptOperations() {
  static const std::vector<SweptOperation> kOperations = {
      {"Send", PrepareSend, IsSent},
      {"Move", PrepareMove, IsMoved},
      {"Delete", PrepareDelete, IsDeleted, /*deletes=*/true},
      {"CreateUser", PrepareUserCreation, IsUserCreated},
      {"ChangePassword", PreparePasswordChange, IsPasswordChanged},
  };
  return kOperations;
}

// GoogleTest finds this by argument lookup and prints the name when it shows a test's parameter.
void PrintTo(const SweptOperation& operation, std::ostream* out) { *out << operation.name; }

SweptOffice::SweptOffice() {
  SkipFinalCheck();
  office_.AddUser(kReader);
  office_.AddUser(kChanger, Numbered("Secret", 0));
  const ApiSession sender = office_.NewUser(kSender);
  for (int number = 0; number < kEarlierMessages; ++number) {
    RequireOk(KoSend(ComposeForReader(sender, Numbered("Earlier", number))));
    // A gap follows messages 0, 8, 16 and so on. Once the gaps are deleted, Earlier0 has free
    // space behind it and Earlier1 in front. Earlier2 gets it on both sides only because the
    // rounds take 1 and 3 first, so a change to this interval also changes what kTakenMessages
    // covers.
    if (number % 8 == 0) RequireOk(KoSend(ComposeForReader(sender, "Gap")));
  }

  // Free extents between live texts, which a send takes and a deletion merges with.
  const ApiSession reader = office_.LogIn(kReader);
  const ApiHandle inbox = OpenInbox(reader);
  while (inbox.Find("Gap", KO_ATTR_SUBJECT) != 0) RequireOk(KoDestroy(inbox));
  OpenOwnFolder(reader, kKeptFolder);

  const ApiSession changer = office_.LogIn(kChanger, Numbered("Secret", 0));
  RequireOk(SendMail(changer, {.subject = "Own", .to = {kChanger}}));
}

// Reads the inbox and the kept folder into one map, so a message counts as present wherever an
// interrupted move left it.
SweptOffice::EarlierMail SweptOffice::ReadEarlierMail(const SweptOperation& operation,
                                                      int round) const {
  ReadableMail found;
  try {
    const ApiSession reader = office_.LogIn(kReader);
    CollectReadable(reader, OpenInbox(reader), found);
    CollectReadable(reader, OpenOwnFolder(reader, kKeptFolder), found);
  } catch (const std::runtime_error& error) {
    // Records the failure and goes on with what was read up to then, so messages not reached are
    // counted as unreadable as well.
    ADD_FAILURE() << "Bob cannot get at his mail: " << error.what();
  }

  EarlierMail earlier;
  for (int taken = 0; operation.deletes && taken <= round; ++taken) {
    // Puts in the messages that this round and those before it were to delete, so their absence is
    // no loss. An entry that was read stays as it is, so a message that is still there with a
    // wrong text is counted below.
    found.emplace(TakenSubject(taken), ItemsOf(TakenSubject(taken)));
  }
  for (int number = 0; number < kEarlierMessages; ++number) {
    if (!found.contains(Numbered("Earlier", number))) ++earlier.unreadable;
  }
  // Covers whatever was found, including mail sent during the sweep, since the subject alone tells
  // the right text.
  for (const auto& [subject, items] : found) {
    if (items != ItemsOf(subject)) ++earlier.wrong;
  }

  // Cat's mail is readable while the old password or the new one opens her mailbox.
  const bool changes_password = operation.prepare == PreparePasswordChange;
  // For round 0 this tries Secret1 and then Secret0. Either will do, as a struck call may have
  // failed before or after the change took hold.
  if (changes_password && !IsPasswordChanged(office_, round) &&
      !IsPasswordChanged(office_, round - 1)) {
    ++earlier.unreadable;
  }
  return earlier;
}

// Answers false only when a send is refused. A message that KoSend accepted but that cannot be
// read is reported as a test failure here, and the answer is still true.
bool SweptOffice::NewMailArrives() const {
  constexpr int kEnoughToFillTheGaps = 6;
  const ApiSession sender = office_.LogIn(kSender);
  for (int number = 0; number < kEnoughToFillTheGaps; ++number) {
    if (KoSend(ComposeForReader(sender, Numbered("Later", number))) != KO_OK) return false;
  }
  ReadableMail found;
  const ApiSession reader = office_.LogIn(kReader);
  CollectReadable(reader, OpenInbox(reader), found);
  for (int number = 0; number < kEnoughToFillTheGaps; ++number) {
    EXPECT_TRUE(found.contains(Numbered("Later", number))) << "KoSend answered KO_OK";
  }
  return true;
}

void SweptOffice::AddRemotePostOffice() const {
  const ApiSession administrator = office_.Administrator();
  const ApiHandle directory = administrator.Open(KO_TYPE_FILTERED_DIRECTORY);
  // Has to come before the users, who are created with this post office as their location.
  RequireOk(KoAdd(directory, nullptr, KO_CREATE_POST_OFFICE, kRemotePostOffice.c_str()));
  for (int number = 0; number < kRemoteUsers; ++number) {
    RequireOk(KoDirCreate(directory, RemoteUser(number).c_str(), KO_LETTER_USER_ELSEWHERE, nullptr,
                          kRemotePostOffice.c_str(), nullptr));
  }
}

// Tries to open and lock each file itself and lists those where either step fails. The fault sweep
// calls this while the struck session is still open, so a lock which that session failed to give
// back is found.
std::vector<std::string> SweptOffice::LockedFiles() const {
  std::vector<std::string> locked;
  for (const std::string& name : ListDirectory(office_.path())) {
    PlatformResult<File> file = qFileOpen(office_.PathOf(name), kOpenSharedReadWrite);
    if (!file.ok() || !IsOk(file->qFileLock(0, kLockAreaSize))) locked.push_back(name);
  }
  return locked;
}

}  // namespace ko::test

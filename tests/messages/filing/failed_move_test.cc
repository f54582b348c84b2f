/*
 * Interrupts the move of a message at one file operation after another and checks that it survives
 * in at least one place. The same sweep runs for a move to another folder, another mailbox and
 * another post office. Each try starts from the same saved files, moves the message under a fault
 * and then looks with new sessions at both ends.
 */
#include <string>
#include <tuple>
#include <utility>

#include "support/filing_fixture.h"

namespace ko::test {
namespace {

using testing::Contains;
using testing::Each;
using testing::IsEmpty;

enum class MoveRoute : uint8_t { kToOtherFolder, kToOtherMailbox, kToOtherPostOffice };

class FailedMoveTest : public ApiTest, public testing::WithParamInterface<MoveRoute> {
 protected:
  static inline const std::string kOwner = "Jones, Bob";
  static inline const std::string kOther = "Young, Cat";

  FailedMoveTest() {
    SkipFinalCheck();
    office_.AddUser(kOwner);
    (GetParam() == MoveRoute::kToOtherPostOffice ? remote_ : office_).AddUser(kOther);
    const ApiSession owner = office_.LogIn(kOwner);
    SendWithoutCopy(Compose(owner, {.subject = "Moves", .to = {kOwner}, .items = mail_.items}));
    // Makes the folder before the files are saved, so that every try finds it there.
    OpenOwnFolder(owner, "Kept");
  }

  // The owner's own session when he moves within his mailbox.
  ApiSession Receiver() const {
    // An empty session tells Destination and the check to use the owner's instead.
    if (GetParam() == MoveRoute::kToOtherFolder) return {};
    return (GetParam() == MoveRoute::kToOtherPostOffice ? remote_ : office_).LogIn(kOther);
  }
  static ApiHandle Destination(const ApiSession& owner, const ApiSession& receiver) {
    return receiver.get() != nullptr ? OpenInbox(receiver) : OpenOwnFolder(owner, "Kept");
  }

  // Answers what the move did, and whether the fault struck.
  std::pair<KoError, bool> MoveUnder(const Fault& fault) {
    const ApiSession owner = office_.LogIn(kOwner);
    const ApiSession receiver = Receiver();
    const ApiHandle destination = Destination(owner, receiver);
    const ApiHandle source = OpenInbox(owner);
    // Comes after the logins and the opening of both lists, so that the fault can strike nothing
    // before the move.
    faults_.Inject(fault);
    // Between post offices the move is a remote copy that deletes its source, because the two
    // sides have separate sessions.
    const KoError error = GetParam() == MoveRoute::kToOtherPostOffice
                              ? KoRemoteCopy(source, receiver, KO_COPY_MOVE)
                              : MoveMessage(destination, source);
    const bool struck = faults_.strikes() > 0;
    faults_.Reset();
    return {error, struck};
  }

  void ExpectInSourceOrDestination(KoError moved) {
    const ApiSession owner = office_.LogIn(kOwner);
    const ApiSession receiver = Receiver();
    const auto left = ReadInbox(owner);
    const auto arrived =
        ReadAllMail(receiver.get() != nullptr ? receiver : owner, Destination(owner, receiver));
    // Holds for an empty list too: whatever is there must be the whole message. After a failed
    // move it may be in both places, but a move that reports success must have emptied the source.
    EXPECT_THAT(left, Each(mail_));
    EXPECT_THAT(arrived, Each(mail_));
    if (moved == KO_OK) {
      EXPECT_THAT(left, IsEmpty());
    }
    if (left.empty()) {
      EXPECT_THAT(arrived, Contains(mail_));
    }
  }

  const ReceivedMail mail_ = {"Bob Jones", "Moves", {{"Text", std::string(1500, 't')}}};
  ApiPostOffice remote_{"Elsewhere"};
};

TEST_P(FailedMoveTest, MessageIsNeverInNeitherPlace) {
  const auto here = office_.ReadAllFiles();
  const auto there = remote_.ReadAllFiles();
  for (const FileOperation operation : {FileOperation::kWrite, FileOperation::kSync}) {
    // The fault lasts from the chosen call onwards, so the operation can't recover by repeating
    // the write.
    Fault fault = {.operation = operation, .times = kLasting};
    // Ends with the first try that the fault no longer reaches, which is an undisturbed move and
    // gets checked like the others.
    for (bool struck = true; struck; ++fault.at) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(operation) << " at " << fault.at);
      office_.RestoreFiles(here);
      remote_.RestoreFiles(there);
      KoError moved = KO_OK;
      std::tie(moved, struck) = MoveUnder(fault);
      // A move may succeed although the fault struck, but it must not fail without one.
      EXPECT_TRUE(struck || moved == KO_OK);
      ExpectInSourceOrDestination(moved);
    }
    // Guards against a sweep that ends almost at once and so has interrupted next to nothing.
    EXPECT_GT(fault.at, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, FailedMoveTest,
                         testing::Values(MoveRoute::kToOtherFolder, MoveRoute::kToOtherMailbox,
                                         MoveRoute::kToOtherPostOffice));

}  // namespace
}  // namespace ko::test

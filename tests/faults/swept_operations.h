// The operations that the sweeps interrupt, and the post office in which they do: Bob has mail from
// Ann, which must outlive whatever happens.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "support/api_fixture.h"

namespace ko::test {

// How often an operation can be repeated: enough for nodes to split on the way.
inline constexpr int kSweptRounds = 6;

// The sessions and handles of an operation, which stay open after it has answered.
struct OperationStage {
  ApiSession session;
  ApiHandle first;
  ApiHandle second;
};

// `round` counts how often it has been done before.
struct SweptOperation {
  std::string name;
  // Does all that comes before the one call, and answers that call.
  std::function<KoError()> (*prepare)(const ApiPostOffice& office, int round,
                                      OperationStage& stage);
  bool (*is_done)(const ApiPostOffice& office, int round);
  // Whether it takes the round's message out of Bob's mailbox.
  bool deletes = false;
};

const std::vector<SweptOperation>& SweptOperations();

// The deletion of the remote post office that AddRemotePostOffice makes, with all its users, which
// changes more of the directory than the page cache holds. It can be done once.
const SweptOperation& LargeDirectoryChange();

void PrintTo(const SweptOperation& operation, std::ostream* out);

class SweptOffice : public ApiTest {
 protected:
  static constexpr int kEarlierMessages = 24;

  SweptOffice();

  // What a new session finds of the mail that was there before the operation.
  struct EarlierMail {
    int unreadable = 0;  // gone, or answered by an error
    int wrong = 0;       // answered by other bytes than were sent
  };
  EarlierMail ReadEarlierMail(const SweptOperation& operation, int round) const;

  // Sends Bob more mail, and answers whether all of it was taken. He must then be able to read it.
  bool NewMailArrives() const;

  // The names of the files that somebody has locked.
  std::vector<std::string> LockedFiles() const;

  // For LargeDirectoryChange.
  void AddRemotePostOffice() const;
};

}  // namespace ko::test

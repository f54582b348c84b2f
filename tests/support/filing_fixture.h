// Three users who keep no copies of what they send, so that a test knows every holder of a text.
#pragma once

#include <string>
#include <vector>

#include "store/record_ids.h"
#include "support/api_fixture.h"

namespace ko::test {

// The messages of a folder of the user's own, which is created if need be.
inline ApiHandle OpenOwnFolder(const ApiSession& session, const std::string& name) {
  ApiHandle folders = session.Open(KO_TYPE_FOLDERS);
  if (folders.Find(name) == 0) RequireOk(KoCreate(folders, name.c_str()), "creating " + name);
  return session.OpenUnder(std::move(folders), KO_TYPE_MESSAGES);
}

inline ApiHandle OpenSystemFolder(const ApiSession& session, RecordId folder) {
  return session.OpenUnder(ApiHandle(KoOpenFromID(session, folder, KO_OBJECT_FOLDERS, 0)),
                           KO_TYPE_MESSAGES);
}

inline KoError CopyMessage(KoHandle to, KoHandle from) {
  return KoAdd(to, from, KO_POSITION_COPY, nullptr);
}
inline KoError MoveMessage(KoHandle to, KoHandle from) { return KoMove(to, from, 0, nullptr); }

inline void SendWithoutCopy(const ApiHandle& message) {
  RequireOk(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U));
  RequireOk(KoSend(message), "sending");
}

inline void PostOnBoard(const ApiSession& session, const std::string& board, const Mail& mail) {
  const ApiHandle message = Compose(session, mail);
  RequireOk(KoAdd(session.Open(KO_TYPE_RECIPIENTS, message), session.OpenAt(KO_TYPE_BOARDS, board),
                  KO_RECIPIENT_BOARD, nullptr));
  SendWithoutCopy(message);
}

inline ApiHandle OpenBoardPosts(const ApiSession& session, const std::string& board) {
  return session.OpenUnder(session.OpenAt(KO_TYPE_BOARDS, board), KO_TYPE_MESSAGES);
}

inline std::vector<std::string> RecipientNames(KoHandle message, uint32_t kinds) {
  return ApiHandle(KoOpenRecips(message, kinds)).Names();
}

inline uint32_t CountStoredMessages(const ApiPostOffice& office) {
  return office.Administrator().Number(KO_ATTR_STORED_MESSAGES);
}

class FilingFixture : public MailTest {
 protected:
  // From Ann to Bob. Answers it as he will read it.
  ReceivedMail Deliver(const std::string& subject, uint32_t asks_for_receipt = 0) {
    const std::vector<MailItem> items = {{"Note", subject + std::string(900, '.')}};
    const ApiHandle message = Compose(ann_, {.subject = subject, .to = {kBob}, .items = items});
    RequireOk(message.Set(KO_ATTR_RECEIPT_REQUESTED, asks_for_receipt));
    SendWithoutCopy(message);
    return {"Ann Smith", subject, items};
  }
  size_t CountReceipts() { return InboxSubjects(ann_).size(); }
};

}  // namespace ko::test

// The return receipt, which tells the sender of a message that it has been read.
#pragma once

#include <memory>

#include "messages/message.h"

namespace ko {

class ReceiptMessage : public Message {
 public:
  // For the message with that header, and ready to be sent.
  static ApiResult<std::unique_ptr<ReceiptMessage>> Open(
      const std::shared_ptr<MessageHeader>& source);

 private:
  explicit ReceiptMessage(Session& session) : Message(session, KO_OBJECT_RECEIPT) {}
};

// Sends the receipt for the current message; on a mobile post office it waits in the outbox. One
// that cannot be sent is lost, and is no failure of what caused it. Call it without any lock.
void SendReceipt(Message& message);

}  // namespace ko

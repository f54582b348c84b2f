// A new message that answers another.
#pragma once

#include <memory>

#include "messages/message.h"

namespace ko {

class ReplyMessage : public Message {
 public:
  // To the sender of the source's current message, in its conversation and with copies of its
  // items. When the sender cannot be reached, it has no recipient.
  static ApiResult<std::unique_ptr<ReplyMessage>> Open(Message& source);
  // An empty one, to be completed by `Create`.
  static ApiResult<std::unique_ptr<ReplyMessage>> OpenNew(Session& session);

  // With a message of a folder or a board as the source, the KO_REPLY_ positions answer it. All
  // else is as for any message.
  ApiError Create(const NewItem& item) override;

 private:
  explicit ReplyMessage(Session& session) : Message(session, KO_OBJECT_MESSAGE) {}

  ApiError AddSender(Message& source);
  ApiError AddOtherRecipients(Message& source);
  ApiError ContinueConversation(Message& source);
  ApiError SetReplySubject(Message& source);
};

// Makes the sender of `source` a "To" recipient of `message`.
ApiError AddressToSender(std::shared_ptr<MessageHeader> message,
                         std::shared_ptr<MessageHeader> source);

}  // namespace ko

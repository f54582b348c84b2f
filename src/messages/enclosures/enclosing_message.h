// A forward: a new message that starts with another's items, and encloses it.
#pragma once

#include <memory>

#include "messages/message.h"

namespace ko {

class EnclosingMessage : public Message {
 public:
  // Around the current message of `parent`. Fails rather than leave out an item or an enclosure.
  static ApiResult<std::unique_ptr<EnclosingMessage>> Open(Message& parent);

 private:
  explicit EnclosingMessage(Session& session) : Message(session, KO_OBJECT_MESSAGE) {}
};

}  // namespace ko

#include "messages/enclosures/enclosing_message.h"

#include "messages/enclosures/enclosed_message_list.h"

namespace ko {

ApiResult<std::unique_ptr<EnclosingMessage>> EnclosingMessage::Open(Message& parent) {
  std::unique_ptr<EnclosingMessage> message(new EnclosingMessage(parent.GetSession()));
  KO_RETURN_IF_ERROR(message->InitFrom(parent, OriginalLink::kLinked));
  KO_ASSIGN_OR_RETURN(const auto header, message->HeaderBuffer());
  KO_RETURN_IF_ERROR(EncloseOriginal(header));
  return message;
}

}  // namespace ko

// Opens lists of messages under lists of folders and boards, and chooses which messages they show.
#pragma once

#include <memory>

#include "core/api_error.h"

namespace ko {

class List;
class Message;
class Session;

// Those of the folder or board on which the list stands. The root folder stands for the whole
// mailbox. Under a message it is a new one, which starts from that.
ApiResult<std::unique_ptr<Message>> OpenMessageList(List& parent);
// A folder's are in the order of their conversations; those without one are left out.
ApiResult<std::unique_ptr<Message>> OpenThreadedMessageList(List& parent);
// Those of the views folder whose origin is the item on which `origin` stands.
ApiResult<std::unique_ptr<Message>> OpenViewMessageList(Session& session, const List& origin);

}  // namespace ko

// Announcing the deletion of a bulletin board. Its members go with it, so this comes first.
#pragma once

#include "core/api_error.h"

namespace ko {

class List;
class Session;

// Sends what is queued, and then names the members of the board on which the list stands in as many
// messages as they need. It takes KO_RIGHT_BOARDS, and refuses the board of the updates (-13).
ApiError SendBoardDeleteUpdates(Session& session, List& boards);

}  // namespace ko

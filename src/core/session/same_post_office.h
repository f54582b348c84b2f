// Ids and message numbers mean something only within one post office, so whatever takes them from
// another session asks this first.
#pragma once

#include "core/api_error.h"

namespace ko {

class List;
class Session;

// Compares the unique ids of the two post offices as they are on disk now.
ApiResult<bool> IsSamePostOffice(const Session& one, const Session& other);

// Whether the list walks the mailbox of the session's user in the session's post office, where
// its folder and entry ids mean what they mean to the session.
ApiResult<bool> IsOwnMailboxList(const Session& session, const List& list);

}  // namespace ko

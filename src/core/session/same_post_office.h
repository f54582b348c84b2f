// Ids and message numbers mean something only within one post office, so whatever takes them from
// another session asks this first.
#pragma once

#include "core/api_error.h"

namespace ko {

class Session;

// Compares the unique ids of the two post offices as they are on disk now.
ApiResult<bool> IsSamePostOffice(const Session& one, const Session& other);

}  // namespace ko

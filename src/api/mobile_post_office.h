// Creating a post office for one user.
#pragma once

#include "api/creation_request.h"

namespace ko {

// Makes its files and its user, who owns and administers it.
ApiError CreateMobilePostOffice(CreationRequest& request);

}  // namespace ko

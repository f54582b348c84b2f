// Creating a post office that many share.
#pragma once

#include "api/creation_request.h"

namespace ko {

// Makes its files and the board of its directory updates, and stores its first settings.
ApiError CreateLanPostOffice(CreationRequest& request);

}  // namespace ko

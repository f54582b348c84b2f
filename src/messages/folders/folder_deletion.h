// Deleting a folder with everything in and beneath it.
#pragma once

#include "core/api_error.h"
#include "store/record_reference.h"

namespace ko {

class Session;

// The views that were stored from a deleted folder go with it. A movable system folder is emptied
// and goes back to the top of the tree, which answers -37 when it is there already.
//
// Answers -13, with nothing deleted, when the mailbox cannot do without the folder or one beneath
// it. Each message goes in a change of its own, so a failure leaves all that was not reached.
ApiError DeleteFolder(Session& session, RecordReference folder);

}  // namespace ko

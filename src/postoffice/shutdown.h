// Shutting a post office down for maintenance, and starting it up again. Sessions that are open are
// not told: they ask IsPostOfficeShutdown (shutdown_marker.h) now and then, and leave.
#pragma once

#include <cstdint>

#include "store/io/file_spec.h"
#include "store/status.h"

namespace ko {

class PostOffice;

// These three answer 33466 unless the administrator or the administrator user is logged in.

// Refuses new sessions from now on, and gives the others up to 180 minutes (33467).
Status ShutdownPostOffice(PostOffice& post_office, uint16_t delay_minutes);
Status StartupPostOffice(PostOffice& post_office);
// Whether every other handle, in any process, has let go of the shared files.
Result<bool> IsPostOfficeShutdownComplete(PostOffice& post_office);

// Succeeds when nobody has the file open, this handle included; otherwise answers 769.
Status TryExclusiveOpen(const PostOffice& post_office, FileSpec file);

}  // namespace ko

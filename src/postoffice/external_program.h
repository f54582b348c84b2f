// The outside program that every open starts. What it answers goes to the trouble log and has no
// other effect; most installations do not have it.
#pragma once

#include <string_view>

#include "store/io/trouble_event.h"

namespace ko {

class PostOffice;

// Starts the program without waiting for it, and looks once for its result file. Answers what is to
// be logged, or kNone.
TroubleEvent RunExternalProgram(std::string_view directory);

// Logs the result that the open left pending, if it has not been logged yet.
void LogExternalProgramResult(PostOffice& post_office);

}  // namespace ko

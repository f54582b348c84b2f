// The test that a file server locks, and gives back what was written to it.
#pragma once

#include <string_view>

#include "store/status.h"

namespace ko {

// Writes random bytes to a test file in the directory, under a lock, and reads them back. One good
// pass in twenty is enough; otherwise the last pass's failure is the answer. The file stays behind.
Status CheckNetworkFiles(std::string_view directory);

}  // namespace ko

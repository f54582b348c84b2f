// The directory of one session's work files.
#pragma once

#include <string>

#include "core/api_error.h"

namespace ko {

// Only its user may enter it. It goes with this object, provided that it is empty by then.
class SessionTempDirectory {
 public:
  SessionTempDirectory() = default;
  SessionTempDirectory(const SessionTempDirectory&) = delete;
  SessionTempDirectory& operator=(const SessionTempDirectory&) = delete;
  ~SessionTempDirectory();

  // Makes it, under a new name in the system's temporary directory.
  ApiError MakeTempDirectory();

  // Ends in a separator.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace ko

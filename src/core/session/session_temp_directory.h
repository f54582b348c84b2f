// The directory of one session's work files.
#pragma once

#include <string>

#include "core/api_error.h"
#include "platform/file.h"

namespace ko {

// Only its user may enter it. It goes with this object, provided that it is empty by then.
//
// A session holds a file in its directory open, and lets nobody else open it, for as long as the
// session lives; the system ends that open when the process dies, however it dies. So a later
// session that can open the file knows that the owner is gone, and removes what he left.
class SessionTempDirectory {
 public:
  SessionTempDirectory() = default;
  SessionTempDirectory(const SessionTempDirectory&) = delete;
  SessionTempDirectory& operator=(const SessionTempDirectory&) = delete;
  ~SessionTempDirectory();

  // Makes it, under a new name in the system's temporary directory, once the directories there of
  // sessions that have died are gone.
  ApiError MakeTempDirectory();

  // Ends in a separator.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  File owner_file_;
};

}  // namespace ko

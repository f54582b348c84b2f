// The store's way to the platform's calls that take a path instead of an open file.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_names.h"
#include "store/status.h"

namespace ko {

inline Result<bool> IoFileExists(std::string_view path) {
  KO_ASSIGN_OR_RETURN(const bool exists, qFileIsExist(path));
  return exists;
}

// The time of the last change.
inline Result<TimeValue> IoFileTime(std::string_view path) {
  KO_ASSIGN_OR_RETURN(const TimeValue time, qFileGetTime(path));
  return time;
}

inline Status IoSetFileAttribute(std::string_view path, FileAttribute attribute) {
  return ToStatus(qFileSetAttribute(path, attribute));
}

inline Status IoRemoveFile(std::string_view path) { return ToStatus(qFileRemove(path)); }

// Ends in a separator.
inline std::string IoTempDir() { return qFileGetTempDir(); }

}  // namespace ko

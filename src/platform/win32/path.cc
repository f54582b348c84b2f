/*
 * Applies Windows rules to paths: names are compared without regard to case, and either slash may
 * follow a drive.
 */
#include "platform/path.h"

#include <algorithm>

#include "platform/win32/windows_api.h"

namespace ko {

char PathSeparator() { return '\\'; }

bool IsSamePath(std::string_view a, std::string_view b) {
  return lstrcmpiA(std::string(a).c_str(), std::string(b).c_str()) == 0;
}

bool IsAbsolutePath(std::string_view path) {
  // Skips the drive letter. "C:\a" is absolute, but "C:a" is not, since it depends on that drive's
  // current directory.
  const std::string_view after_drive = path.substr(std::min<size_t>(1, path.size()));
  return path.starts_with("\\\\") || after_drive.starts_with(":\\") ||
         after_drive.starts_with(":/");
}

std::string AbsolutePath(std::string_view path) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(std::string(path).c_str(), MAX_PATH, full, nullptr);
  // A path that is already absolute, cannot be resolved or would not fit comes back as given.
  if (IsAbsolutePath(path) || length == 0 || length >= MAX_PATH) return std::string(path);
  return full;
}

}  // namespace ko

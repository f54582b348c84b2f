#include "platform/path.h"

namespace ko {

std::string WithTrailingSeparator(std::string_view directory) {
  std::string result(directory);
  if (!result.empty() && result.back() != PathSeparator()) result += PathSeparator();
  return result;
}

std::string_view WithoutTrailingSeparator(std::string_view directory) {
  while (!directory.empty() && directory.back() == PathSeparator()) {
    const std::string_view shorter = directory.substr(0, directory.size() - 1);
    if (shorter.empty() || IsAbsolutePath(shorter) != IsAbsolutePath(directory)) break;  // a root
    directory = shorter;
  }
  return directory;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  return WithTrailingSeparator(directory).append(name);
}

std::string_view DirectoryOf(std::string_view path) {
  const size_t separator = path.rfind(PathSeparator());
  return path.substr(0, separator == std::string_view::npos ? 0 : separator + 1);
}

std::string_view LastName(std::string_view path) { return path.substr(DirectoryOf(path).size()); }

}  // namespace ko

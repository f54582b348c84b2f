#include "platform/path.h"

#include <unistd.h>

#include <array>
#include <climits>

namespace ko {

char PathSeparator() { return '/'; }

bool IsSamePath(std::string_view a, std::string_view b) { return a == b; }

bool IsAbsolutePath(std::string_view path) { return path.starts_with(PathSeparator()); }

std::string AbsolutePath(std::string_view path) {
  std::array<char, PATH_MAX> directory{};
  if (IsAbsolutePath(path) || getcwd(directory.data(), directory.size()) == nullptr) {
    return std::string(path);
  }
  return JoinPath(directory.data(), path);
}

}  // namespace ko

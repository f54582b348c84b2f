#include "platform/program_search.h"

#include <algorithm>

#include "platform/host.h"
#include "platform/path.h"

namespace ko {

std::optional<std::string> FindProgram(std::string_view name, std::string_view running_program,
                                       char list_separator, bool (*can_run)(const std::string&)) {
  const std::string list = EnvironmentValue("PATH").value_or("");
  std::string_view directory = DirectoryOf(running_program);
  for (size_t next = 0;;) {
    std::string path = JoinPath(directory, name);
    if (IsAbsolutePath(directory) && can_run(path)) return path;
    if (next >= list.size()) return std::nullopt;
    const size_t end = std::min(list.find(list_separator, next), list.size());
    directory = std::string_view{list}.substr(next, end - next);
    next = end + 1;
  }
}

}  // namespace ko

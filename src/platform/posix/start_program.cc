#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/host.h"
#include "platform/program_search.h"

namespace ko {
namespace {

std::string OwnProgramPath() {
  std::array<char, PATH_MAX> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  return {path.data(), length > 0 ? static_cast<size_t>(length) : 0};
}

bool IsExecutable(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// Runs in a copy of a process that may have had threads, so it makes system calls only. It lets go
// of every file before the caller goes on, since a copy of a descriptor keeps its locks alive. The
// program is its child, and an orphan at once, so nobody has to wait for it.
[[noreturn]] void LaunchAndExit(char* const* arguments) {
  closefrom(STDIN_FILENO);
  const bool silenced = open("/dev/null", O_RDWR) == STDIN_FILENO &&
                        dup(STDIN_FILENO) == STDOUT_FILENO && dup(STDIN_FILENO) == STDERR_FILENO;
  if (silenced && _Fork() == 0) execv(arguments[0], arguments);
  _exit(EXIT_SUCCESS);
}

}  // namespace

void WinExec(std::string_view program_name, std::string_view argument) {
  std::optional<std::string> program =
      FindProgram(program_name, OwnProgramPath(), ':', IsExecutable);
  if (!program) return;
  std::string own_argument(argument);
  const std::array<char*, 3> arguments = {program->data(), own_argument.data(), nullptr};

  const pid_t launcher = _Fork();
  if (launcher == 0) LaunchAndExit(arguments.data());
  while (launcher > 0 && waitpid(launcher, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace ko

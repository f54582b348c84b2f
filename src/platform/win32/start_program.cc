#include "platform/host.h"
#include "platform/program_search.h"
#include "platform/win32/windows_api.h"

namespace ko {
namespace {

std::string OwnProgramPath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return {path, length < MAX_PATH ? length : 0};
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// The system's own WinExec would search the current directory too.
void WinExec(std::string_view program_name, std::string_view argument) {
  const std::optional<std::string> program =
      FindProgram(program_name, OwnProgramPath(), ';', IsFile);
  if (!program || argument.find('"') != std::string_view::npos) return;
  std::string command_line = '"' + *program + "\" \"" + std::string(argument) + '"';

  STARTUPINFOA start{.cb = sizeof start, .dwFlags = STARTF_USESHOWWINDOW, .wShowWindow = SW_HIDE};
  PROCESS_INFORMATION started;
  if (CreateProcessA(program->c_str(), command_line.data(), nullptr, nullptr,
                     /*bInheritHandles=*/FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &start,
                     &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
}

}  // namespace ko

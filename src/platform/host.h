// What the library asks of the process it is loaded into, and of its user's settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ko {

// The value of an environment variable. One that is empty counts as not set.
std::optional<std::string> EnvironmentValue(std::string_view name);

// Where temporary files go when the environment does not say.
std::string DefaultTempDirectory();

// The code page of the process's own texts.
uint16_t GetACP();

// A key of the user's profile, or `fallback` where the key or the whole profile is missing.
int32_t GetProfileIntA(std::string_view section, std::string_view key, int32_t fallback);
std::string GetProfileStringA(std::string_view section, std::string_view key,
                              std::string_view fallback);

// A text of the library file's own string table, where the system has such tables.
std::optional<std::string> ResourceString(uint16_t id);

// Readies the calling thread for the system's components. Call CoUninitialize only after true.
bool CoInitialize();
void CoUninitialize();

// The library's one process-wide lock. The thread that holds it may enter again.
void EnterCriticalSection();
void LeaveCriticalSection();

// Starts the program of that file name, hidden, with one argument, and does not wait for it. It is
// looked for only beside the running program and in the absolute entries of PATH. No shell is
// involved, and it inherits no open file. A program that is missing or cannot start goes unnoticed.
void WinExec(std::string_view program_name, std::string_view argument);

}  // namespace ko

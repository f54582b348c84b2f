/*
 * Answers questions about the machine and the process by passing them to Windows, with string
 * views copied first because the system calls need terminated strings.
 */
#include "platform/host.h"

#include "platform/win32/windows_api.h"

// This header needs the one above.
#include <objbase.h>

// The start of the module that this code is in, which the linker provides.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace ko {
namespace {

constexpr DWORD kLongestSetting = 256;

CRITICAL_SECTION* ProcessWideSection() {
  // The language runs this initialiser once even if several threads arrive together. The section
  // is never deleted, so code that runs during exit can still enter it.
  static CRITICAL_SECTION* const section = [] {
    static CRITICAL_SECTION storage;
    InitializeCriticalSection(&storage);
    return &storage;
  }();
  return section;
}

}  // namespace

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const std::string key(name);
  // Without a buffer the call answers the size with the terminator, or 0 if there is no such
  // variable. For "abc" that is 4, and the second call answers 3. A variable that is set but empty
  // gives 1 and then 0, and so counts as absent.
  std::string value(GetEnvironmentVariableA(key.c_str(), nullptr, 0), '\0');
  const DWORD length =
      GetEnvironmentVariableA(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return std::nullopt;
  return value.substr(0, length);
}

std::string DefaultTempDirectory() {
  char path[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof path, path);
  // A path that does not fit is answered with the size it needs, which must not be used as a
  // length here; the result is then empty.
  return {path, length < sizeof path ? length : 0};
}

uint16_t GetACP() { return static_cast<uint16_t>(::GetACP()); }

int32_t GetProfileIntA(std::string_view section, std::string_view key, int32_t fallback) {
  return static_cast<int32_t>(
      ::GetProfileIntA(std::string(section).c_str(), std::string(key).c_str(), fallback));
}

std::string GetProfileStringA(std::string_view section, std::string_view key,
                              std::string_view fallback) {
  char value[kLongestSetting];
  return {value, ::GetProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                     std::string(fallback).c_str(), value, kLongestSetting)};
}

std::optional<std::string> ResourceString(uint16_t id) {
  char text[kLongestSetting];
  const int length =
      ::LoadStringA(reinterpret_cast<HINSTANCE>(&__ImageBase), id, text, kLongestSetting);
  if (length <= 0) return std::nullopt;
  return text;
}

// Also true when COM was already initialised on this thread, and that call too needs its own
// `CoUninitialize`.
bool CoInitialize() { return SUCCEEDED(::CoInitialize(nullptr)); }

void CoUninitialize() { ::CoUninitialize(); }

void EnterCriticalSection() { ::EnterCriticalSection(ProcessWideSection()); }

void LeaveCriticalSection() { ::LeaveCriticalSection(ProcessWideSection()); }

}  // namespace ko

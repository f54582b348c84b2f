#include "platform/host.h"

#include <pthread.h>

#include <cstdlib>

#include "platform/intl.h"

namespace ko {
namespace {

pthread_mutex_t critical_section = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

}  // namespace

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return value;
}

std::string DefaultTempDirectory() { return "/tmp"; }

uint16_t GetACP() { return kCodePageAnsiLatin1; }

// These systems have no profile, no resources and no components.

int32_t GetProfileIntA(std::string_view /*section*/, std::string_view /*key*/, int32_t fallback) {
  return fallback;
}

std::string GetProfileStringA(std::string_view /*section*/, std::string_view /*key*/,
                              std::string_view fallback) {
  return std::string(fallback);
}

std::optional<std::string> ResourceString(uint16_t /*id*/) { return std::nullopt; }

bool CoInitialize() { return true; }

void CoUninitialize() {}

void EnterCriticalSection() { pthread_mutex_lock(&critical_section); }

void LeaveCriticalSection() { pthread_mutex_unlock(&critical_section); }

}  // namespace ko

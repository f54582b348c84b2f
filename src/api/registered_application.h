// The application that the process has named for KoOpenSession. It has a guard of its own, so that
// naming it never waits for the API lock.
#pragma once

#include <array>
#include <cstdint>

#include "ko/session_calls.h"

namespace ko {

struct RegisteredApplication {
  std::array<char, KO_MAX_APPLICATION_NAME + 1> name{};  // with its terminator
  uint16_t id = 0;
};

// A null name keeps the former one, and a long one is cut.
void RegisterApplication(const char* name, uint16_t id);
RegisteredApplication CurrentApplication();

}  // namespace ko

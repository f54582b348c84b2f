#include "api/registered_application.h"

#include <atomic>

#include "api/caller_arguments.h"

namespace ko {
namespace {

RegisteredApplication registered_application;

// Held only for the copy of a few bytes, so nobody spins for long.
class ApplicationGuard {
 public:
  ApplicationGuard() {
    while (taken_.test_and_set(std::memory_order_acquire)) {
    }
  }
  ApplicationGuard(const ApplicationGuard&) = delete;
  ApplicationGuard& operator=(const ApplicationGuard&) = delete;
  ~ApplicationGuard() { taken_.clear(std::memory_order_release); }

 private:
  static inline std::atomic_flag taken_;
};

}  // namespace

void RegisterApplication(const char* name, uint16_t id) {
  RegisteredApplication application{.id = id};
  TextWithin(name, KO_MAX_APPLICATION_NAME).copy(application.name.data(), KO_MAX_APPLICATION_NAME);

  const ApplicationGuard guard;
  if (name == nullptr) application.name = registered_application.name;
  registered_application = application;
}

RegisteredApplication CurrentApplication() {
  const ApplicationGuard guard;
  return registered_application;
}

}  // namespace ko

#include "support/scoped_environment.h"

#include <cstdlib>
#include <utility>

#include "platform/host.h"

namespace ko::test {

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(EnvironmentValue(name_)) {
  Assign(value);
}

ScopedEnvironment::~ScopedEnvironment() { Assign(previous_); }

void ScopedEnvironment::Assign(const std::optional<std::string>& value) const {
  if (value) {
    setenv(name_.c_str(), value->c_str(), /*overwrite=*/1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace ko::test

/*
 * Sets a named environment variable, or removes it when no value is given.
 */
#include "support/scoped_environment.h"

#include <cstdlib>

namespace ko::test {

void ScopedEnvironment::Assign(const std::optional<std::string>& value) const {
  if (value) {
    setenv(name_.c_str(), value->c_str(), /*overwrite=*/1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace ko::test

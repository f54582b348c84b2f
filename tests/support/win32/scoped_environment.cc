/*
 * Sets one environment variable through the C runtime, where an empty value removes it.
 */
#include "support/scoped_environment.h"

#include <cstdlib>

namespace ko::test {

void ScopedEnvironment::Assign(const std::optional<std::string>& value) const {
  _putenv_s(name_.c_str(), value.value_or("").c_str());
}

}  // namespace ko::test

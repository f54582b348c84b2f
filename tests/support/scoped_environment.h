// An environment variable that is changed for the length of a test.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/host.h"

namespace ko::test {

class ScopedEnvironment {
 public:
  // Without a value, the variable is unset.
  ScopedEnvironment(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)), previous_(EnvironmentValue(name_)) {
    Assign(value);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() { Assign(previous_); }

 private:
  void Assign(const std::optional<std::string>& value) const;

  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace ko::test

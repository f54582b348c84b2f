// A session's use of the system's component library, on the thread that opens the session.
#pragma once

#include "platform/host.h"

namespace ko {

class ComponentUse {
 public:
  ComponentUse() = default;
  ComponentUse(const ComponentUse&) = delete;
  ComponentUse& operator=(const ComponentUse&) = delete;
  ~ComponentUse() {
    if (begun_) CoUninitialize();
  }

  // The session does without when this fails.
  void Begin() { begun_ = CoInitialize(); }

 private:
  bool begun_ = false;
};

}  // namespace ko

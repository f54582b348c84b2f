// While one of these lives, the session gives and takes the texts of every message in its own code
// page. So a text that is read from one message can be written into another as it is.
#pragma once

#include <cstdint>

#include "core/session/session.h"

namespace ko {

class [[nodiscard]] ForcedCodePage {
 public:
  explicit ForcedCodePage(Session& session)
      : session_(session), before_(session.SetForceCodePage(1)) {}
  ForcedCodePage(const ForcedCodePage&) = delete;
  ForcedCodePage& operator=(const ForcedCodePage&) = delete;
  ~ForcedCodePage() { session_.SetForceCodePage(before_); }

 private:
  Session& session_;
  uint16_t before_;
};

}  // namespace ko

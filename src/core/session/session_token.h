// The number by which a caller names one session when it opens another through it.
#pragma once

#include <cstdint>

namespace ko {

class Session;

// Not 0, and never given twice in a process. It finds its session for as long as it lives.
class SessionToken {
 public:
  explicit SessionToken(Session& session);
  SessionToken(const SessionToken&) = delete;
  SessionToken& operator=(const SessionToken&) = delete;
  ~SessionToken();

  uint32_t value() const { return value_; }

  // Null when no open session has that token.
  static Session* Find(uint32_t value);

 private:
  uint32_t value_;
};

}  // namespace ko

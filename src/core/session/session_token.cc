#include "core/session/session_token.h"

#include <map>

#include "core/api_lock.h"

namespace ko {
namespace {

// Guarded by the API lock.
struct TokenRegistry {
  uint32_t last_given = 0;
  std::map<uint32_t, Session*> sessions;
};

// Never destroyed: an application may close its sessions while the process is already ending.
TokenRegistry& Tokens() {
  static auto* const registry = new TokenRegistry;
  return *registry;
}

}  // namespace

SessionToken::SessionToken(Session& session) {
  const ApiLock lock;
  value_ = ++Tokens().last_given;
  Tokens().sessions.emplace(value_, &session);
}

SessionToken::~SessionToken() {
  const ApiLock lock;
  Tokens().sessions.erase(value_);
}

Session* SessionToken::Find(uint32_t value) {
  const ApiLock lock;
  const auto entry = Tokens().sessions.find(value);
  return entry == Tokens().sessions.end() ? nullptr : entry->second;
}

}  // namespace ko

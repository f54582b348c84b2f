// Opens sessions that have all the layers behind them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/session/session.h"
#include "ko/session_calls.h"

namespace ko {

// `mode` is one of the KO_SESSION_ modes.
ApiResult<std::unique_ptr<Session>> OpenWholeSession(std::string_view path, OptionTable options,
                                                     uint32_t mode = KO_SESSION_PLAIN);

// A plain session for which nothing is chosen but the application.
ApiResult<std::unique_ptr<Session>> OpenApplicationSession(std::string_view path, const char* name,
                                                           const KoClientInfo& client);

}  // namespace ko

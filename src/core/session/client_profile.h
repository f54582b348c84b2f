// The application that a session works for.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/api_error.h"
#include "core/options.h"
#include "ko/session_attributes.h"
#include "ko/version.h"
#include "postoffice/versions/client_version.h"

namespace ko {

// The descriptor that the options give, whole or word by word. It is not checked.
ApiResult<ClientInfo> ClientInfoFromOptions(OptionTable options);

struct ClientProfile {
  // The first word of the sender block of every application that uses this library.
  static constexpr uint16_t kSenderKind = 3;

  // The application of the options, if the version table in that directory admits it.
  static ApiResult<ClientProfile> Admit(std::string_view directory, OptionTable options);

  void SetSender(uint16_t first, uint16_t second, uint32_t value) {
    sender = {kSenderKind, first, second, KO_VERSION, value};
  }

  PackedVersion version;
  uint16_t application_id = 0;
  KoSenderBlock sender = {kSenderKind, 0, 0, KO_VERSION, 0};
};

}  // namespace ko

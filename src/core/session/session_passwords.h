// The password attributes of a session that is logged in. Each tests the right that it needs.
#pragma once

#include <string_view>

#include "core/api_error.h"
#include "platform/bytes.h"

namespace ko {

class Session;

// A block is empty when there is no password.
ApiResult<Bytes> ReadUserPasswordBlock(const Session& session);
ApiResult<uint32_t> UserPasswordBlockSize(const Session& session);
ApiResult<Bytes> ReadPostOfficePasswordBlock(const Session& session);

ApiError ChangeUserPassword(const Session& session, std::string_view password);
ApiError ChangeCallPassword(const Session& session, std::string_view password);

}  // namespace ko

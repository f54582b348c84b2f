// A caller's proofs of who he is, as the login takes them.
#pragma once

#include <cstdint>

#include "core/api_error.h"
#include "ko/login.h"
#include "postoffice/login/login.h"

namespace ko {

// Of a long password only the start counts. Null is the empty one.
LoginCredentials TypedCredentials(const char* password);

// A length beyond that of a block is passed on, for the login to refuse, but not read.
ApiResult<LoginCredentials> EncryptedCredentials(const void* block, uint16_t length);

// No text is read beyond its field. An unknown kind is a wrong password.
ApiResult<LoginCredentials> GivenCredentials(const KoCredentials* credentials);

}  // namespace ko

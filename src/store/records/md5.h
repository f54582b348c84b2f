// The MD5 digest of RFC 1321, which the challenge login uses. It is long broken as a hash.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace ko {

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest Md5(ByteView message);

// The digest of the text up to its first NUL, as 32 lower-case hexadecimal digits.
std::string Md5HexDigest(std::string_view text);

}  // namespace ko

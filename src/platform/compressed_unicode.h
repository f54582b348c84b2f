// The stored form of UTF-16 text, which takes one byte a character where Latin-1 is enough.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "platform/platform_status.h"

namespace ko {

Bytes qvIntlCompressUnicode(ByteView text);

// The size of the plain text, as the first four bytes claim it; 3074 when there are fewer.
PlatformResult<uint32_t> qvIntlGetCompUnicodeNoOfBytes(ByteView compressed);

// Fills `buffer` with as much of the text as fits, and answers how many bytes that was. Damaged
// data answers 3074.
PlatformResult<size_t> qvIntlDecompressUnicode(ByteView compressed, MutableByteView buffer);

}  // namespace ko

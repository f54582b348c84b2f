// Bytes as hexadecimal text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bytes.h"

namespace ko {

// Two upper-case digits for each byte, the high one first.
std::string BytesToHexText(ByteView bytes);

// Eight such digits, the highest first.
std::string NumberToHexText(uint32_t number);

}  // namespace ko

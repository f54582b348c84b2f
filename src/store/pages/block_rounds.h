// The second half of the cipher: the eight rounds of FEAL-8 on each 8-byte block.
#pragma once

#include "platform/bytes.h"
#include "store/pages/cipher.h"

namespace ko {

// The first 32 bytes of `base` are the subkeys. Bytes after the last whole block stay as they are.
void RunBlockRounds(const CipherState::Base& base, CipherDirection direction, MutableByteView data);

}  // namespace ko

// The second half of the cipher: the eight rounds of FEAL-8 on each 8-byte block.
#pragma once

#include <cstddef>

#include "platform/bytes.h"
#include "store/pages/cipher.h"

namespace ko {

// The first 32 bytes of `base` are the subkeys. Bytes after the last whole block stay as they are.
void RunBlockRounds(const CipherState::Base& base, CipherDirection direction, MutableByteView data);

// The same in vectors of `vector_size` bytes, 16 or 32, whichever the processor has; each gives the
// same bytes. False, with nothing done, for vectors that it lacks.
bool RunBlockRoundsInVectorsOf(size_t vector_size, const CipherState::Base& base,
                               CipherDirection direction, MutableByteView data);

}  // namespace ko

// The shuffle of bytes, within blocks of 512, in which message headers and items are stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace ko {

inline constexpr size_t kInterleaveBlockSize = 512;

// Each undoes the other.
enum class InterleaveDirection : uint8_t { kScatter, kGather };

// Works in place. Blocks count from the start of `data`, and the last may be short.
void InterleaveBlocks(MutableByteView data, InterleaveDirection direction);

// The same in vectors of `vector_size` bytes, 16 or 32, whichever the processor has; each gives the
// same bytes. False, with nothing done, for vectors that it lacks.
bool InterleaveBlocksInVectorsOf(size_t vector_size, MutableByteView data,
                                 InterleaveDirection direction);

}  // namespace ko

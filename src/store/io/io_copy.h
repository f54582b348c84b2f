// Copying one file into another, on request from one key to another.
#pragma once

#include <cstdint>

#include "store/io/io_handle.h"
#include "store/status.h"

namespace ko {

class CipherState;

struct CopyOptions {
  uint32_t chunk_size = 512;
  // With both keys the data change from one to the other, and the first two chunks (the lock area
  // and the key page) are left out.
  const CipherState* target_key = nullptr;
  const CipherState* source_key = nullptr;
};

// Copies to the same offsets, and answers the start of the first chunk that was not a whole one.
Result<uint32_t> IoCopyFile(IoHandle& target, IoHandle& source, const CopyOptions& options = {});

}  // namespace ko

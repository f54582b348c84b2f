// The blocks in which texts and other runs of bytes lie outside their records. A block is written
// once and never changed or reused, so an old offset stays readable.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "store/status.h"

namespace ko {

class StoreFile;

// By its magic: the length of a short block has 16 bits, that of a long one 32.
enum class BlobForm : uint16_t { kShort = 0xF007, kLong = 0xF00F };

// Where a field's data lie in record space.
struct DataRange {
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Writes a sealed block and answers its offset, or 0 for no data. Data that the form cannot count
// answer 33376.
Result<uint32_t> AllocateBlob(StoreFile& file, BlobForm form, ByteView data);

// Answers 33403 for a block that passes the end of record space, so the length is safe to allocate.
Result<DataRange> LocateBlobData(StoreFile& file, uint32_t offset);

}  // namespace ko

/*
 * Copies chunk by chunk through one buffer until a read comes back short or empty, changing the
 * key on the way if both keys are given.
 */
#include "store/io/io_copy.h"

#include "platform/bytes.h"
#include "store/pages/cipher.h"

namespace ko {

Result<uint32_t> IoCopyFile(IoHandle& target, IoHandle& source, const CopyOptions& options) {
  if (options.chunk_size == 0) return Status::kBadArgument;
  KO_RETURN_IF_ERROR(IoFileSize(source));  // fails for a file in which the offset would wrap
  const bool changes_key = options.target_key != nullptr && options.source_key != nullptr;

  Bytes chunk(options.chunk_size);
  // With 512-byte chunks a change of key starts at 1024. A plain copy of 1300 bytes reads at 0,
  // 512 and 1024, gets 276 bytes the last time, and answers 1024.
  for (uint32_t offset = changes_key ? 2 * options.chunk_size : 0;; offset += options.chunk_size) {
    KO_ASSIGN_OR_RETURN(const size_t count, IoRead(source, chunk, offset));
    if (count == 0) return offset;
    if (changes_key) {
      DecryptBuffer(*options.source_key, chunk, offset);
      EncryptBuffer(*options.target_key, chunk, offset);
    }
    KO_RETURN_IF_ERROR(IoWrite(target, ByteView(chunk).first(count), offset));
    if (count < chunk.size()) return offset;
  }
}

}  // namespace ko

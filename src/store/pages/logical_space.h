// A store file as records see it: one run of bytes, addressed by logical offset, without page
// edges. An offset beyond the known end answers 33305, but an unlocked file is first refreshed
// once, because another process may have extended it. That drops its pages and sets the handle's
// header-reloaded flag.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "store/pages/page_pin.h"
#include "store/status.h"

namespace ko {

// The end against which an offset is tested.
enum class Space : uint8_t { kRecords, kPages };

// A clean copy that the cache read before `read_since` is read again, as
// PageCache::GetPageReadSince has it.
Result<PagePin> GetPageForOffset(StoreFile& file, uint32_t offset, Space space,
                                 uint64_t read_since = 0);

// Tests a whole range against the end of record space, before its length is trusted.
Status CheckRecordRange(StoreFile& file, uint32_t offset, uint64_t length);

struct MappedBytes {
  PagePin page;
  ByteView bytes;  // from the offset to the end of the page
};

// These work in record space. A page of another kind answers 33373.
Result<MappedBytes> MapFileBytes(StoreFile& file, uint32_t offset);
Status ReadFileBytes(StoreFile& file, uint32_t offset, MutableByteView bytes);
// Answers 33330 without the lock, and touches nothing then.
Status WriteFileBytes(StoreFile& file, uint32_t offset, ByteView bytes);

// Seals a record piece or a block: stores the range's check value right after it, unless it is
// there already.
Status UpdateHeaderChecksum(StoreFile& file, uint32_t offset, uint32_t length);

// ReadFileBytes for several short reads in a row, which mostly fall into one page. It keeps the
// page of the last one pinned, so that the next need not look for it.
class RecordSpaceReader {
 public:
  explicit RecordSpaceReader(StoreFile& file) : file_(file) {}

  StoreFile& file() const { return file_; }

  Status Read(uint32_t offset, MutableByteView bytes) {
    if (!HasInWindow(offset, bytes.size())) return MoveWindowAndRead(offset, bytes);
    CopyBytes(window_.subspan(offset - window_offset_, bytes.size()), bytes);
    return Status::kOk;
  }

 private:
  bool HasInWindow(uint32_t offset, size_t length) const {
    return page_ && !page_.dropped() && offset >= window_offset_ &&
           FitsWithin(offset - window_offset_, length, window_.size());
  }
  Status MoveWindowAndRead(uint32_t offset, MutableByteView bytes);

  StoreFile& file_;
  PagePin page_;
  ByteView window_;  // into that page, and never beyond the known end of record space
  uint32_t window_offset_ = 0;
};

}  // namespace ko

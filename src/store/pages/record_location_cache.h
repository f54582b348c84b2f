// Where the records used most recently begin, so that opening one again needs no index search.
// Within one generation of a file a committed record never moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "store/record_reference.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class RecordLocationCache {
 public:
  static constexpr size_t kDefaultEntries = 128;
  static constexpr size_t kDefaultBuckets = 64;

  // 0 asks for the default.
  explicit RecordLocationCache(size_t entries = 0, size_t buckets = 0);

  // The logical offset of the record's first piece, or 33313.
  Result<uint32_t> RecordCacheLookup(RecordReference record);
  // A record that is known already keeps its offset.
  void RecordCacheStore(RecordReference record, uint32_t offset);
  void RecordCacheForget(RecordReference record);
  void RecordCacheForgetFile(StoreFileId file);

  // A new record is in no index yet, so only this cache can find it. It is held outside the limit
  // on entries until it is released, and is an ordinary entry from then on.
  void Hold(RecordReference record, uint32_t offset);
  void Release(RecordReference record);
  void ReleaseFile(StoreFileId file);

 private:
  // Entries are numbered by their place in `slots_`, which grows up to the capacity. Every entry
  // stands in the order of use, the newest first and the forgotten ones last, and each live one in
  // the chain of its bucket.
  using Link = uint32_t;
  static constexpr Link kNone = UINT32_MAX;
  struct Slot {
    uint64_t key = 0;
    uint32_t offset = 0;
    bool is_live = false;
    Link newer = kNone;
    Link older = kNone;
    Link next_in_bucket = kNone;
  };

  size_t BucketOf(uint64_t key) const;
  Link Find(uint64_t key) const;
  void LeaveBucket(Link slot);
  // Unlist takes the entry out of the order of use, and the other two put it back at one end.
  void Unlist(Link slot);
  void ListNewest(Link slot);
  void ListOldest(Link slot);
  void Store(uint64_t key, uint32_t offset);
  void Forget(Link slot);

  size_t capacity_;
  std::vector<Slot> slots_;
  std::vector<Link> bucket_heads_;
  Link newest_ = kNone;
  Link oldest_ = kNone;
  std::map<uint64_t, uint32_t> held_;
};

}  // namespace ko

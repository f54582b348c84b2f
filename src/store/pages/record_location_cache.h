// Where the records used most recently begin, so that opening one again needs no index search.
// Within one generation of a file a committed record never moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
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
  struct Location {
    uint64_t key = 0;
    uint32_t offset = 0;
  };

  using ByKey = std::unordered_map<uint64_t, std::list<Location>::iterator>;

  // Makes the entry the newest, if there is one.
  const Location* Use(uint64_t key);
  void Store(Location location);
  ByKey::node_type TakeSpareNode();

  size_t capacity_;
  // The newest first; behind the entries are as many forgotten ones as there are spare nodes.
  std::list<Location> by_use_;
  ByKey by_key_;
  std::vector<ByKey::node_type> spare_nodes_;
  std::map<uint64_t, uint32_t> held_;
};

}  // namespace ko

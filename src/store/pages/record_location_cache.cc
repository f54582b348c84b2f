#include "store/pages/record_location_cache.h"

#include <iterator>
#include <utility>

namespace ko {
namespace {

uint64_t LocationKey(RecordReference record) {
  return uint64_t{record.file.value()} << 32 | record.id;
}

bool IsLocationIn(uint64_t key, StoreFileId file) { return key >> 32 == file.value(); }

}  // namespace

RecordLocationCache::RecordLocationCache(size_t entries, size_t buckets)
    : capacity_(entries != 0 ? entries : kDefaultEntries),
      by_key_(buckets != 0 ? buckets : kDefaultBuckets) {}

Result<uint32_t> RecordLocationCache::RecordCacheLookup(RecordReference record) {
  const uint64_t key = LocationKey(record);
  if (const Location* location = Use(key)) return location->offset;
  if (const auto held = held_.find(key); held != held_.end()) return held->second;
  return Status::kLocationUnknown;
}

void RecordLocationCache::RecordCacheStore(RecordReference record, uint32_t offset) {
  const uint64_t key = LocationKey(record);
  if (!held_.contains(key)) Store({key, offset});
}

void RecordLocationCache::RecordCacheForget(RecordReference record) {
  const uint64_t key = LocationKey(record);
  held_.erase(key);
  if (const auto node = by_key_.extract(key)) by_use_.erase(node.mapped());
}

// The file's entries go behind the others, with their map nodes put by, for the next to be stored.
void RecordLocationCache::RecordCacheForgetFile(StoreFileId file) {
  const auto held = held_.lower_bound(LocationKey({file, 0}));
  auto end = held;
  while (end != held_.end() && IsLocationIn(end->first, file)) ++end;
  held_.erase(held, end);

  auto location = by_use_.begin();
  for (size_t live = by_use_.size() - spare_nodes_.size(); live > 0; --live) {
    const auto next = std::next(location);
    if (IsLocationIn(location->key, file)) {
      spare_nodes_.push_back(by_key_.extract(location->key));
      by_use_.splice(by_use_.end(), by_use_, location);
    }
    location = next;
  }
}

void RecordLocationCache::Hold(RecordReference record, uint32_t offset) {
  RecordCacheForget(record);
  held_.emplace(LocationKey(record), offset);
}

void RecordLocationCache::Release(RecordReference record) {
  if (const auto held = held_.extract(LocationKey(record))) Store({held.key(), held.mapped()});
}

void RecordLocationCache::ReleaseFile(StoreFileId file) {
  auto held = held_.lower_bound(LocationKey({file, 0}));
  for (; held != held_.end() && IsLocationIn(held->first, file); held = held_.erase(held)) {
    Store({held->first, held->second});
  }
}

const RecordLocationCache::Location* RecordLocationCache::Use(uint64_t key) {
  const auto found = by_key_.find(key);
  if (found == by_key_.end()) return nullptr;
  by_use_.splice(by_use_.begin(), by_use_, found->second);
  return &by_use_.front();
}

// A full cache gives the oldest entry's list and map nodes to the new one, so that a walk through
// many records allocates nothing here.
void RecordLocationCache::Store(Location location) {
  if (Use(location.key) != nullptr) return;
  if (spare_nodes_.empty() && by_use_.size() < capacity_) {
    by_use_.push_front(location);
    by_key_.emplace(location.key, by_use_.begin());
    return;
  }
  auto node = spare_nodes_.empty() ? by_key_.extract(by_use_.back().key) : TakeSpareNode();
  by_use_.splice(by_use_.begin(), by_use_, std::prev(by_use_.end()));
  by_use_.front() = location;
  node.key() = location.key;
  node.mapped() = by_use_.begin();
  by_key_.insert(std::move(node));
}

RecordLocationCache::ByKey::node_type RecordLocationCache::TakeSpareNode() {
  auto node = std::move(spare_nodes_.back());
  spare_nodes_.pop_back();
  return node;
}

}  // namespace ko

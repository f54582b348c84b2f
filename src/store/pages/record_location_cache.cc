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

void RecordLocationCache::RecordCacheForgetFile(StoreFileId file) {
  std::erase_if(held_, [file](const auto& held) { return IsLocationIn(held.first, file); });
  std::erase_if(by_key_, [file](const auto& entry) { return IsLocationIn(entry.first, file); });
  by_use_.remove_if([file](const Location& location) { return IsLocationIn(location.key, file); });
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
  if (by_use_.size() < capacity_) {
    by_use_.push_front(location);
    by_key_.emplace(location.key, by_use_.begin());
    return;
  }
  auto node = by_key_.extract(by_use_.back().key);
  by_use_.splice(by_use_.begin(), by_use_, std::prev(by_use_.end()));
  by_use_.front() = location;
  node.key() = location.key;
  node.mapped() = by_use_.begin();
  by_key_.insert(std::move(node));
}

}  // namespace ko

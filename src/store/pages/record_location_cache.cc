#include "store/pages/record_location_cache.h"

namespace ko {
namespace {

uint64_t LocationKey(RecordReference record) {
  return uint64_t{record.file.value()} << 32 | record.id;
}

bool IsLocationIn(uint64_t key, StoreFileId file) { return key >> 32 == file.value(); }

}  // namespace

RecordLocationCache::RecordLocationCache(size_t entries, size_t buckets)
    : capacity_(entries != 0 ? entries : kDefaultEntries),
      bucket_heads_(buckets != 0 ? buckets : kDefaultBuckets, kNone) {}

Result<uint32_t> RecordLocationCache::RecordCacheLookup(RecordReference record) {
  const uint64_t key = LocationKey(record);
  if (const Link slot = Find(key); slot != kNone) {
    Unlist(slot);
    ListNewest(slot);
    return slots_[slot].offset;
  }
  if (const auto held = held_.find(key); held != held_.end()) return held->second;
  return Status::kLocationUnknown;
}

void RecordLocationCache::RecordCacheStore(RecordReference record, uint32_t offset) {
  const uint64_t key = LocationKey(record);
  if (!held_.contains(key)) Store(key, offset);
}

void RecordLocationCache::RecordCacheForget(RecordReference record) {
  const uint64_t key = LocationKey(record);
  held_.erase(key);
  if (const Link slot = Find(key); slot != kNone) Forget(slot);
}

void RecordLocationCache::RecordCacheForgetFile(StoreFileId file) {
  const auto held = held_.lower_bound(LocationKey({file, 0}));
  auto end = held;
  while (end != held_.end() && IsLocationIn(end->first, file)) ++end;
  held_.erase(held, end);

  for (Link slot = 0; slot < slots_.size(); ++slot) {
    if (slots_[slot].is_live && IsLocationIn(slots_[slot].key, file)) Forget(slot);
  }
}

void RecordLocationCache::Hold(RecordReference record, uint32_t offset) {
  RecordCacheForget(record);
  held_.emplace(LocationKey(record), offset);
}

void RecordLocationCache::Release(RecordReference record) {
  if (const auto held = held_.extract(LocationKey(record))) Store(held.key(), held.mapped());
}

void RecordLocationCache::ReleaseFile(StoreFileId file) {
  auto held = held_.lower_bound(LocationKey({file, 0}));
  for (; held != held_.end() && IsLocationIn(held->first, file); held = held_.erase(held)) {
    Store(held->first, held->second);
  }
}

size_t RecordLocationCache::BucketOf(uint64_t key) const {
  constexpr uint64_t kMixer = 0x9E3779B97F4A7C15;
  return static_cast<size_t>((key * kMixer) >> 32) % bucket_heads_.size();
}

RecordLocationCache::Link RecordLocationCache::Find(uint64_t key) const {
  Link slot = bucket_heads_[BucketOf(key)];
  while (slot != kNone && slots_[slot].key != key) slot = slots_[slot].next_in_bucket;
  return slot;
}

void RecordLocationCache::LeaveBucket(Link slot) {
  Link* link = &bucket_heads_[BucketOf(slots_[slot].key)];
  while (*link != slot) link = &slots_[*link].next_in_bucket;
  *link = slots_[slot].next_in_bucket;
}

void RecordLocationCache::Unlist(Link slot) {
  Slot& entry = slots_[slot];
  (entry.newer != kNone ? slots_[entry.newer].older : newest_) = entry.older;
  (entry.older != kNone ? slots_[entry.older].newer : oldest_) = entry.newer;
  entry.newer = entry.older = kNone;
}

void RecordLocationCache::ListNewest(Link slot) {
  slots_[slot].older = newest_;
  (newest_ != kNone ? slots_[newest_].newer : oldest_) = slot;
  newest_ = slot;
}

void RecordLocationCache::ListOldest(Link slot) {
  slots_[slot].newer = oldest_;
  (oldest_ != kNone ? slots_[oldest_].older : newest_) = slot;
  oldest_ = slot;
}

// A known entry keeps its offset. A new one takes a forgotten entry's room first, then new room,
// and then the oldest entry's, so that a walk through many records allocates nothing here.
void RecordLocationCache::Store(uint64_t key, uint32_t offset) {
  Link slot = Find(key);
  if (slot == kNone) {
    const bool grows = slots_.size() < capacity_ && (oldest_ == kNone || slots_[oldest_].is_live);
    if (grows) {
      slot = static_cast<Link>(slots_.size());
      slots_.emplace_back();
    } else {
      slot = oldest_;
      if (slots_[slot].is_live) LeaveBucket(slot);
      Unlist(slot);
    }
    Link& head = bucket_heads_[BucketOf(key)];
    slots_[slot] = {.key = key, .offset = offset, .is_live = true, .next_in_bucket = head};
    head = slot;
  } else {
    Unlist(slot);
  }
  ListNewest(slot);
}

void RecordLocationCache::Forget(Link slot) {
  LeaveBucket(slot);
  slots_[slot].is_live = false;
  Unlist(slot);
  ListOldest(slot);
}

}  // namespace ko

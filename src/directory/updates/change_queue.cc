/*
 * Merges a session's changes into one record for each entry, and keeps a running size that tells
 * when they are due to be sent.
 */
#include "directory/updates/change_queue.h"

#include <algorithm>

namespace ko {
namespace {

// These decide how many changes one update message carries at most.
constexpr size_t kQueueCapacity = 8192;
constexpr size_t kPlainRecordSize = 4;
constexpr size_t kFormerNameOverhead = 3;
constexpr size_t kLargestRecordSize = 134;

}  // namespace

void ChangeQueue::Add(DirectoryChangeRecord record) {
  const auto queued = std::ranges::find(records_, record.entry, &DirectoryChangeRecord::entry);
  if (queued != records_.end()) {
    queued->unicode_changed = queued->unicode_changed || record.unicode_changed;
    // Once a former identity is queued its record stays put, so a rename from A to B and then to C
    // still tells of A.
    if (queued->former || (!record.former && !record.unicode_changed)) return;
    record.unicode_changed = queued->unicode_changed;
    records_.erase(queued);
  }
  size_ +=
      kPlainRecordSize + (record.former ? kFormerNameOverhead + record.former->name.size() : 0);
  records_.push_back(std::move(record));
}

void ChangeQueue::PutBack(std::vector<DirectoryChangeRecord> taken) {
  // What came since has to leave the queue first, or it would stand before the older records and
  // its former names would win.
  std::vector<DirectoryChangeRecord> since = TakeAll();
  for (DirectoryChangeRecord& record : taken) Add(std::move(record));
  for (DirectoryChangeRecord& record : since) Add(std::move(record));
}

// With plain records alone this turns true at the 2015th: 2015 times 4 is 8060, and 134 more
// exceed 8192.
bool ChangeQueue::is_full() const { return size_ + kLargestRecordSize > kQueueCapacity; }

}  // namespace ko

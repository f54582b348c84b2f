// What a handle remembers from a file's outermost lock to its outermost unlock.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/io/lock_stamp.h"

namespace ko {

// Bookkeeping only: file_lock.h has the operations that act on the file.
class LockBracket {
 public:
  int depth() const { return static_cast<int>(changes_at_entry_.size()); }
  void Enter() { changes_at_entry_.push_back(changes_); }
  void Leave() { changes_at_entry_.pop_back(); }
  // Leaves every level at once.
  void End() {
    changes_at_entry_.clear();
    voided_ = false;
    stamp_.reset();
  }

  // Every change to a page is noted, so two readings of changes() tell whether there was one.
  void NoteChange() { ++changes_; }
  uint64_t changes() const { return changes_; }
  bool changed_in_this_level() const { return changes_ != changes_at_entry_.back(); }

  // A voided bracket has lost its changes, takes no new ones, and cannot commit.
  bool voided() const { return voided_; }
  void Void() { voided_ = true; }

  // The stamp written at the outermost lock, if stamps were on.
  const std::optional<LockStamp>& stamp() const { return stamp_; }
  void set_stamp(const LockStamp& stamp) { stamp_ = stamp; }

 private:
  std::vector<uint64_t> changes_at_entry_;  // one for each level
  uint64_t changes_ = 0;
  bool voided_ = false;
  std::optional<LockStamp> stamp_;
};

}  // namespace ko

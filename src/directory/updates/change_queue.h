// The entries whose changes a session has yet to tell other post offices of. It holds which they
// are, and not what changed: they are read again when the updates are sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/record_ids.h"

namespace ko {

// What others know an entry as, until they hear of its rename or its deletion.
struct FormerIdentity {
  std::string name;
  char letter = 0;
};

struct DirectoryChangeRecord {
  RecordId entry = 0;
  bool unicode_changed = false;
  std::optional<FormerIdentity> former = {};
};

class ChangeQueue {
 public:
  // An entry has one record, and the first former identity stays in it.
  void Add(DirectoryChangeRecord record);

  bool empty() const { return records_.empty(); }
  // A full queue still takes records, but is due to be sent.
  bool is_full() const;

  std::vector<DirectoryChangeRecord> TakeAll() {
    size_ = 0;
    return std::exchange(records_, {});
  }
  // Gives back what was taken and could not be sent, before what has come since.
  void PutBack(std::vector<DirectoryChangeRecord> taken);

 private:
  std::vector<DirectoryChangeRecord> records_;
  size_t size_ = 0;  // the measure by which it fills; a record that was replaced still counts
};

}  // namespace ko

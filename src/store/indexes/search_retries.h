// A search without the lock can meet pages that another process has only begun to write.
#pragma once

#include "store/io/store_file.h"
#include "store/pages/commit.h"
#include "store/status.h"

namespace ko {

inline constexpr int kMaxSearchRetries = 100;

// Repeats `search` on a refreshed file while it answers 33496. Under the lock nobody else writes,
// so there that status means damage and is final.
template <typename Search>
auto WithSearchRetries(StoreFile& file, Search search) -> decltype(search()) {
  for (int retries = 0; retries < kMaxSearchRetries && !file.is_locked(); ++retries) {
    auto outcome = search();
    if (StatusOf(outcome) != Status::kIndexChanged) return outcome;
    KO_RETURN_IF_ERROR(DiscardStoreFileChanges(file));
  }
  return search();
}

}  // namespace ko

// Keeps a half-made change to committed records or their indexes from being committed.
#pragma once

#include <cstdint>

#include "store/io/file_lock.h"
#include "store/io/store_file.h"
#include "store/status.h"

namespace ko {

// Runs `step` on a locked file. If it fails after it has changed something, the bracket is voided:
// there is no undoing one step alone, and its caller may well go on to unlock.
template <typename Step>
Status AllOrNothing(StoreFile& file, Step step) {
  KO_RETURN_IF_ERROR(CheckChangeAllowed(file));
  const uint64_t changes_before = file.bracket().changes();
  const Status status = step();
  if (status != Status::kOk && file.is_locked() && file.bracket().changes() != changes_before) {
    VoidBracket(file);
  }
  return status;
}

}  // namespace ko

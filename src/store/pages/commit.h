// The two ways in which a file's changed pages leave the cache: written, or thrown away.
#pragma once

#include <cstdint>

#include "store/status.h"

namespace ko {

class StoreFile;

// Writes every changed page, and neither syncs nor unlocks. It stops at the first failure, and the
// pages not yet written stay changed: a caller that goes on to unlock must throw them away. One
// that fails to read a page back from the swap file does so before it has written anything. A
// poisoned handle writes nothing and answers 33312.
Status CommitStoreFile(StoreFile& file);

enum class AfterDiscard : uint8_t { kKeepLockLevel, kLeaveLockLevel };

// Forgets the file's pages with their changes, and loads its header again. For an unlocked file
// this is the refresh, which also moves on from a superseded generation. A locked file that keeps
// its lock level and had changes has its bracket voided, so that its commit fails.
Status DiscardStoreFileChanges(StoreFile& file, AfterDiscard after = AfterDiscard::kKeepLockLevel);

}  // namespace ko

// Lock stamps say who holds a file's lock. The holder writes one at the start of the lock area and
// a copy of it just before unlocking, so a stamp without its copy betrays a holder that died.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bytes.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;

// A stamp as it lies on disk. One that was read from a file may hold any bytes.
class LockStamp {
 public:
  static constexpr size_t kSize = 74;

  LockStamp() = default;
  // Takes the first kSize of `bytes`.
  explicit LockStamp(ByteView bytes);

  ByteView bytes() const { return bytes_; }
  bool has_magic() const;
  std::string_view caller_name() const;
  std::string_view application() const;
  std::string_view version() const;
  std::string_view date() const;
  std::string_view time() const;

  friend bool operator==(const LockStamp&, const LockStamp&) = default;

 private:
  std::array<uint8_t, kSize> bytes_{};
};

// Changes random bytes for a lock area, where they begin as a stamp does, so that nobody watches
// a stamp that nobody wrote.
void KeepFromPassingForAStamp(MutableByteView lock_area);

// The stamp of this session at this moment.
LockStamp MakeLockStamp(const PostOfficeHandle& post_office);

// Stamps a file that was just locked. A stamp without its copy is first watched for a minute: if
// it stays, its holder is dead; if it changes, somebody else works in the file in spite of the
// lock. Every failure poisons the handle.
Status CheckAndWriteLockStamp(StoreFile& file);

// Writes the copy before the file is unlocked. Every failure poisons the handle, also that the
// stamp is no longer this session's.
Status WriteLockStampCopy(StoreFile& file);

}  // namespace ko

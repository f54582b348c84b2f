// The kinds of trouble that the engine can have with a file.
#pragma once

#include <cstdint>

namespace ko {

// The numbers reach the caller's error procedure and the statistics log.
enum class TroubleEvent : uint16_t {
  kNone = 0,
  kRead = 1,
  kReadCrc = 2,
  kWrite = 3,
  kVerify = 4,     // a written page could not be read back
  kVerifyCrc = 5,  // it read back differently
  kLock = 6,
  kUnlock = 7,
  kChangeWithoutLock = 8,
  kOwnStampGone = 9,
  kStampFoundAtUnlock = 10,
  kLockAreaAtUnlock = 11,  // the lock area could not be read or written
  kLockAreaAtLock = 12,
  kStampWithoutCopy = 13,
  kStampFoundAtLock = 14,
  kExternalProgramFailed = 15,
  kExternalProgramSilent = 16,
};

enum class TroubleSeverity : uint8_t { kError, kWarning };

}  // namespace ko

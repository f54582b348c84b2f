// The counters of the statistics log that the engine keeps.
#pragma once

#include <cstdint>

namespace ko {

// The high byte is the table, the low byte the field. Times are in milliseconds unless they say
// otherwise. A counter named "...Bits" is a set: an update gives the number of the bit to add.
enum class StatisticId : uint16_t {
  // File traffic.
  kOpensAndCloses = 0x403,
  kLocksAndUnlocks = 0x404,
  kLockHoldTime = 0x405,
  kLockHoldTimeSquared = 0x406,
  kBytesReadUnlocked = 0x407,
  kBytesReadLocked = 0x408,
  kBytesWritten = 0x409,
  kTextBytesRead = 0x40a,
  kTextBytesWritten = 0x40b,
  kReadTime = 0x40e,
  kReadTimeSquared = 0x40f,
  kLockWaits = 0x410,
  kLockWaitTime = 0x411,
  kLockWaitTimeSquared = 0x412,
  kLockWaitClassBits = 0x413,
  kWarnings = 0x414,
  kWarningEventBits = 0x415,
  kErrors = 0x416,
  kErrorEventBits = 0x417,
  kTroubleClassBits = 0x418,

  // Message traffic. A routed message is one that goes on to other post offices.
  kMessagesSubmitted = 0x503,
  kBytesSubmitted = 0x504,
  kRoutedMessagesSubmitted = 0x505,
  kRoutedCopies = 0x506,
  kRoutedBytes = 0x507,
  kMessagesStored = 0x508,
  kBytesStored = 0x509,
  kRoutedMessagesStored = 0x50a,
  kFiledCopies = 0x50b,
  kRoutedRecipients = 0x50c,
  kMessagesDeleted = 0x50d,
  kBytesDeleted = 0x50e,
  kDeletedAgeSeconds = 0x50f,
  kDeletedAgeSecondsSquared = 0x510,
  kSubmitTime = 0x511,
  kSubmitTimeSquared = 0x512,
  kDeleteTime = 0x513,
  kDeleteTimeSquared = 0x514,
};

}  // namespace ko

// The status of a message entry: as its record's flags word stores it, and as callers see it.
#pragma once

#include <cstdint>

#include "ko/message_attributes.h"
#include "ko/message_flags.h"

namespace ko {

// The stored bits that stand for the KO_MESSAGE_ flags of the same names.
inline constexpr uint32_t kMessageStatusDeleted = 0x1;
inline constexpr uint32_t kMessageStatusRead = 0x100;
inline constexpr uint32_t kMessageStatusReadByDelegate = 0x200;
inline constexpr uint32_t kMessageStatusReceiptPending = 0x400;
inline constexpr uint32_t kMessageStatusApplicationMark = 0x800;
inline constexpr uint32_t kMessageStatusPriority1 = 0x1000;
inline constexpr uint32_t kMessageStatusPriorityAbove1 = 0x2000;
inline constexpr uint32_t kMessageStatusShared = 0x100000;
// Other programs set these. Deleting the entry leaves a deletion entry, which the second marks
// read.
inline constexpr uint32_t kMessageStatusLeavesTrace = 0x200000;
inline constexpr uint32_t kMessageStatusTraceAsRead = 0x400000;
// Stored only: lists of the outbox and of the whole mailbox leave such an entry out.
inline constexpr uint32_t kMessageStatusUnlisted = 0x80000;

// Both drop the bits that the other form lacks.
uint16_t ConvertStoredFlags(uint32_t stored_flags);
uint32_t ConvertApiFlags(uint16_t api_flags);

// The KO_MESSAGE_ mark for a message of that priority, if it gets one.
constexpr uint16_t PriorityFlags(uint32_t priority) {
  if (priority == 0) return 0;
  return priority == 1 ? KO_MESSAGE_PRIORITY_1 : KO_MESSAGE_PRIORITY_ABOVE_1;
}

// The KO_EXTRA_ bits lie side by side in the stored word.
inline constexpr int kExtraFlagsShift = 23;
constexpr uint32_t StatusOfExtraFlags(uint32_t extra_flags) {
  return (extra_flags & KO_EXTRA_ALL) << kExtraFlagsShift;
}
constexpr uint32_t ExtraFlagsOfStatus(uint32_t stored_flags) {
  return (stored_flags >> kExtraFlagsShift) & KO_EXTRA_ALL;
}

}  // namespace ko

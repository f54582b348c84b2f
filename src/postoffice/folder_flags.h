// The bits in the flags word of a mailbox's folder records.
#pragma once

#include <cstdint>

namespace ko {

// Its totals are copied into containers, for readers outside the mailbox. A board's inbox has this.
inline constexpr uint32_t kMirroredFolderFlag = 0x100;
// It comes from the template, and its name is reserved.
inline constexpr uint32_t kSystemFolderFlag = 0x200;
// With the last: deleting the folder moves its record instead of removing it.
inline constexpr uint32_t kMovableFolderFlag = 0x400;
// KO_ATTR_FOLDER_MARK.
inline constexpr uint32_t kMarkedFolderFlag = 0x1000;

}  // namespace ko

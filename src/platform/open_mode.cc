#include "platform/open_mode.h"

#include <initializer_list>

namespace ko {

std::optional<OpenMode> OpenModeFromBits(uint32_t bits) {
  for (const auto access : {FileAccess::kRead, FileAccess::kWrite, FileAccess::kReadWrite}) {
    for (const auto sharing : {FileSharing::kNone, FileSharing::kReaders, FileSharing::kAll}) {
      if (bits == (static_cast<uint32_t>(access) | static_cast<uint32_t>(sharing))) {
        return OpenMode{access, sharing};
      }
    }
  }
  return std::nullopt;
}

}  // namespace ko

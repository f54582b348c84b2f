// The word of KO_ENTRY_ bits that sums an entry up.
#pragma once

#include <cstdint>

#include "core/api_error.h"

namespace ko {

class Session;
struct DirectoryRecord;

inline constexpr uint32_t kAllStatusTests = 0xFFFF;

// Makes the tests whose bits are set. A test may answer in other bits than its own.
ApiResult<uint32_t> StatusFlags(const Session& session, const DirectoryRecord& entry,
                                uint32_t tests);

}  // namespace ko

// The names of directory entries, read straight from their records.
#pragma once

#include <cstdint>
#include <string>

#include "core/api_error.h"
#include "store/record_ids.h"

namespace ko {

class Session;

enum class NameOrder : uint8_t { kLastFirst, kFirstLast };

// Empty for the id 0.
ApiResult<std::string> ReadEntryName(const Session& session, RecordId entry, NameOrder order);

}  // namespace ko

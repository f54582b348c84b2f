// Looks options up in a caller's table. An absent one answers -59, and of two with the same id the
// first counts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/api_error.h"
#include "ko/options.h"

namespace ko {

using OptionTable = std::span<const KoOption>;

// The address of the value, which may be null. An id that names no type of value answers -1.
ApiResult<const void*> FindOption(OptionTable options, uint32_t id);

// These answer -1 for a null value. A number is as wide as its id says.
ApiResult<std::string_view> FindTextOption(OptionTable options, uint32_t id);
ApiResult<uint32_t> FindNumberOption(OptionTable options, uint32_t id);
ApiResult<uint32_t> NumberOptionOr(OptionTable options, uint32_t id, uint32_t if_absent);

bool HasOption(OptionTable options, uint32_t id);

}  // namespace ko

// The attributes of a session that tell how its post office stands: dates, counts and sizes.
#pragma once

#include <cstdint>
#include <optional>

#include "core/api_error.h"
#include "core/attribute_value.h"

namespace ko {

class PostOfficeHandle;

// Nothing when the attribute is not one of them.
std::optional<ApiResult<uint32_t>> ReadPostOfficeFact(PostOfficeHandle& post_office,
                                                      AttributeId id);

}  // namespace ko

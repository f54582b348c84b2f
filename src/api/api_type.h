// What a handle is, in the two sets of numbers that callers know.
#pragma once

#include <cstdint>

#include "core/handle.h"

namespace ko {

// One of the KO_TYPE_ numbers.
using ApiType = uint32_t;

// Both answer for the list that a view shows.
ObjectType ShownObjectType(Handle& handle);
// 0 for a handle that has no such number.
ApiResult<ApiType> ApiTypeOf(Handle& handle);

}  // namespace ko

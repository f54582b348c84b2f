// Puts a list at a place that is given as a number, as a scroll bar gives it.
#pragma once

#include <cstdint>

#include "core/lists/list.h"

namespace ko {

// Goes to the item at `position`, counted from 0, or to the last one. A directory is too long to be
// counted off: it goes to the name that is as far into the alphabet as the position is into the
// list.
ApiResult<ItemId> LocatePosition(List& list, uint32_t position);

}  // namespace ko

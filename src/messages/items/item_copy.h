// Copies an item of one message into an item of another.
#pragma once

#include <cstdint>

#include "messages/items/item_list.h"

namespace ko {

class ProgressReport;

// Gives `target`, which has only its title so far, the optional fields of `source` and those of its
// representations that the KO_COPY_ITEM_ mode selects. After a failure the caller takes it back.
ApiError CopyItem(const ItemList& source, ItemList target, uint32_t mode, ProgressReport& report,
                  Handle* context);

}  // namespace ko

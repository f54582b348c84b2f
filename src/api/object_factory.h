// Which class a type number stands for, and what it needs in order to be opened.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "api/api_type.h"
#include "core/lists/list.h"

namespace ko {

using OpenedList = ApiResult<std::unique_ptr<List>>;

// These leave the list as its class has made it, on whatever item that is. `parent` may be
// null, and is no view. Only the two filtered types take filter words.
OpenedList MakeList(Session& session, ApiType type, List* parent, std::span<const uint32_t> filter);
OpenedList MakeArchiveList(Session& session, std::string_view path);
// `kinds` are KO_RECIPIENT_ bits.
OpenedList MakeRecipientList(List& message, uint32_t kinds);

// The list stands on that item. `board` counts for a board's message only.
OpenedList MakeListOnItem(Session& session, ObjectType type, ItemId item, ItemId board);

}  // namespace ko

// Moves the content of an item to and from a file of the caller's.
#pragma once

#include <string_view>

#include "messages/items/item_list.h"

namespace ko {

// Saves the item's text, file or fax, or its page image behind a page header. Answers -3 when the
// disk lacks the room, and -1 when the content cannot be read whole.
ApiError ExportItem(const ItemList& item, std::string_view path);

// Makes the file the item's content in that format. Answers -3 when the temporary directory lacks
// the room. A copy that fails half-way leaves the item without that format.
ApiError ImportItem(const ItemList& item, FormatId format, std::string_view path);

}  // namespace ko

// The descriptor of a page image that was stored without one.
#pragma once

#include <cstdint>
#include <memory>

#include "messages/header/item_entry.h"
#include "messages/items/item_stream.h"

namespace ko {

inline constexpr uint16_t kPageDescriptorSize = 182;
// A saved page image begins with these many bytes, which end with the descriptor.
inline constexpr uint32_t kPageHeaderSize = 190;

// Makes it up from the entry of the item's first representation. It cannot be written.
std::unique_ptr<ItemStream> MakePageDescriptor(const ItemEntry& bitmap);

}  // namespace ko

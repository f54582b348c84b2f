// The stored form of an enclosed message: its header alone, with the signature 'F'.
#pragma once

#include "core/api_error.h"
#include "messages/header/item_entry.h"

namespace ko {

class Handle;
class MessageHeader;
class StreamBase;

// Writes exactly the entry's size at the destination's position, or fails. An entry without a
// position stands for the header's original, which is written without any blind recipient.
ApiError CopyEnclosureData(MessageHeader& header, const ItemEntry& entry, StreamBase& destination,
                           Handle* context = nullptr);

}  // namespace ko

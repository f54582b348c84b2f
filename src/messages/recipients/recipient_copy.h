// Addressing a message to someone whom another message names, as replies and forwards do. A header
// holds only names, so the way to him must be found again, as this post office knows it.
#pragma once

#include <cstdint>

#include "core/api_error.h"

namespace ko {

class RecipientEntryList;

// Adds the source's current entry. Someone who cannot be reached answers -14. A folder or board
// that no longer exists, or an entry that is no recipient, adds nothing and is no failure. It
// undoes nothing, so use it within `MessageHeader::Change`.
ApiError CopyRecipient(RecipientEntryList& source, RecipientEntryList& target, uint32_t kind);

}  // namespace ko

// Addressing a message to the entry on which a directory stands.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/api_error.h"

namespace ko {

class DirectoryList;
class RecipientEntryList;

// `kind` is a KO_RECIPIENT_ bit. A post office needs the name of someone who is reached through it,
// and the own one knows whether there is such a user (-50). The directory stays where it is.
ApiError AddEntryAsRecipient(DirectoryList& directory, RecipientEntryList& recipients,
                             uint32_t kind, std::string_view name);

}  // namespace ko

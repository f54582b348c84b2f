// What adding another message to a message does: it is filed, or parts of it are copied.
#pragma once

#include "core/api_error.h"

namespace ko {

class Message;
class RecipientEntryList;
struct NewItem;

// The position is a KO_POSITION_ for a filing, and otherwise names KO_PART_ values. Of those it
// copies what it can, and answers the first failure. A source that is no message answers -1.
ApiError CreateFromMessage(Message& target, const NewItem& item);

// Adds the source's current recipient in the kind that he had before he was marked.
ApiError CopyCurrentRecipient(RecipientEntryList& source, RecipientEntryList& target);

}  // namespace ko

// Blind recipients are stored with the message, once for all its readers, so each reader's copy of
// the header is cleared of those whom he may not see. An entry is blanked by giving each of its
// fields the type kHidden and data of zeros, which keeps every length and offset.
#pragma once

#include "core/api_error.h"

namespace ko {

class RecordBuffer;
class Session;

// The sender sees them all, a post office those that are routed through it, and anyone else only
// himself. Blanks the others.
ApiError BlankHiddenRecipients(Session& session, RecordBuffer& record);
// The same, and a message that shows no other recipient shows its blind reader under "To".
ApiError HideBlindRecipients(Session& session, RecordBuffer& record);

// For a copy that anyone may come to read.
void BlankAllBlindRecipients(RecordBuffer& record);

}  // namespace ko

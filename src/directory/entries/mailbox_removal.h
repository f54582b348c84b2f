// The end of a mailbox that no entry names any longer.
#pragma once

#include "core/api_error.h"
#include "store/record_ids.h"
#include "store/store_file_id.h"

namespace ko {

class PostOffice;
class PostOfficeHandle;

ApiResult<bool> HoldsMessages(PostOfficeHandle& post_office, StoreFileId mailbox);

// Gives up the owner's holds on the messages of the mailbox, closes it under whatever of this
// session still uses it, and removes its files. When a hold could not be given up, the files stay
// with the holds that they record, and the answer is that failure.
ApiError DeleteMailbox(PostOffice& post_office, StoreFileId mailbox, RecordId owner);

}  // namespace ko

// The administrator's mailbox keeps a copy of the password with which each other post office calls
// this one, so that the administrator can log in as that post office.
#pragma once

#include <string>

#include "store/record_ids.h"
#include "store/records/scrambling.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOffice;

// Makes or renews the copy, if the open mailbox belongs to another post office.
Status StoreCallPassword(PostOffice& post_office, StoreFileId mailbox, const PasswordBlock& block);

// The stored text, from the administrator's mailbox, which must be open.
Result<std::string> ReadCallPassword(PostOffice& post_office, StoreFileId administrator_mailbox,
                                     RecordId caller);

}  // namespace ko

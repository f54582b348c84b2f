// The count of failed logins and the lockout that it leads to. Both live in a mailbox's key page,
// where they can be reached without the password.
#pragma once

#include <cstdint>

#include "store/io/file_spec.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOffice;

// Never answers kOk: it is kLockedOut, kPasswordSet, kNoPasswordSet or a failure.
Status GetMailboxLoginState(PostOffice& post_office, StoreFileId mailbox);

// Answers 33450 when the mailbox is locked out. Unless it is open, the search for it starts at the
// generation given.
Status CheckMailboxLockout(PostOffice& post_office, FileSpec mailbox);

// Lifting a lockout also forgets the failed logins. The mailbox must be open.
enum class Lockout : uint8_t { kLift, kImpose };
Status SetMailboxLockout(PostOffice& post_office, StoreFileId mailbox, Lockout change);

// Counts one failure, and locks the mailbox out once there are `limit` of them.
Status CountFailedLogin(PostOffice& post_office, FileSpec mailbox, uint32_t limit);

// The mailbox must be open and locked.
Status ForgetFailedLogins(PostOffice& post_office, StoreFileId mailbox);

}  // namespace ko

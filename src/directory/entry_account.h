// What the directory tells and changes of the mailbox behind an entry: logins, password, lockout.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/api_error.h"

namespace ko {

class Session;
struct DirectoryRecord;

struct LastLogin {
  uint32_t date = 0;
  uint32_t time = 0;
};
// The next two answer -1 for an entry without a mailbox.
ApiResult<LastLogin> ReadLastLogin(Session& session, const DirectoryRecord& entry);
// KO_LOGIN_MARK_ bits.
ApiResult<uint32_t> ReadLoginMarks(Session& session, const DirectoryRecord& entry);

// Answers -1 unless the entry is a user.
ApiResult<bool> IsEntryLockedOut(Session& session, const DirectoryRecord& entry);

// These take KO_RIGHT_PASSWORDS, and a local user or post office (-1). A private copy stands for
// its original.

// Only the post office's own login sets its password. A mailbox that is locked out keeps its
// password and answers -10.
ApiError SetEntryPassword(Session& session, const DirectoryRecord& entry,
                          std::string_view password);
ApiError ClearLockout(Session& session, const DirectoryRecord& entry);

}  // namespace ko

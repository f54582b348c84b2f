// What the directory says about whoever is logging in, and the rules for their password.
#pragma once

#include <cstddef>
#include <cstdint>

#include "postoffice/entry_kinds.h"
#include "postoffice/login/login_flags.h"
#include "store/io/file_spec.h"
#include "store/record_ids.h"
#include "store/status.h"

namespace ko {

class PostOffice;

// A rule of 0 is no rule.
struct PasswordRules {
  uint32_t min_length = 0;
  uint32_t lifetime_days = 0;
  uint32_t lockout_limit = 0;

  // The warning for a password of this length that was set on that day, or kOk.
  Status Judge(size_t length, uint32_t date_set) const;
};

struct Account {
  RecordId entry = 0;
  FileSpec mailbox;
  LoginResultFlags flags;
  // Those that hold for this entry: a post office is never locked out, nor does its password age.
  PasswordRules rules;
};

// Follows the aliases from an entry. Answers 33412 when they loop, or end at an entry that is
// neither user nor post office. The account's mailbox is null when the entry has none.
Result<Account> ReadAccount(PostOffice& post_office, RecordId entry);

}  // namespace ko

// Logging in and out. Users and post offices prove who they are by opening their own mailbox.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "postoffice/login/login_flags.h"
#include "store/record_ids.h"
#include "store/records/scrambling.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOffice;

// One password as typed, which ends at its first NUL.
struct PasswordCredentials {
  std::string text;
};

// The first `length` bytes of the block, once unscrambled, are passwords with NULs between them. If
// a later one opens the mailbox, the first becomes its password.
struct BlockCredentials {
  uint16_t length = 0;
  PasswordBlock block{};
};

// The response is what MakeChallengeDigest gives for the mailbox's password.
struct ChallengeCredentials {
  std::string challenge;
  std::string response;
};

using LoginCredentials = std::variant<PasswordCredentials, BlockCredentials, ChallengeCredentials>;

// `password` must be as it is stored: upper case, in the store's code page, empty for none.
std::string MakeChallengeDigest(std::string_view challenge, std::string_view password);

struct Login {
  RecordId entry = 0;  // at the end of the alias chain
  StoreFileId mailbox;
  LoginResultFlags flags;
  // kOk, kPasswordExpired, kPasswordTooShort or kPasswordMustChange. The login stands in any case.
  Status warning = Status::kOk;
};

// The mailbox stays open until LogoutUser. A failure leaves it closed, and answers 33481 for an
// unknown name, 33455 for wrong credentials, 33450 for a mailbox that is locked out and 33412 for
// an entry without a mailbox of its own. A user's wrong credentials count towards the lockout.
//
// A mailbox without a password takes any text, and keeps the first that is long enough. Another
// post office also gets in with the administrator's password.
Result<Login> LoginUser(PostOffice& post_office, std::string_view name,
                        const LoginCredentials& credentials, LoginMarks marks = {});

// Ends the login and closes the mailbox, even when its marks cannot be cleared.
Status LogoutUser(PostOffice& post_office, StoreFileId mailbox);

}  // namespace ko

// A mailbox's password. It lives in two places: it protects the key in the key page, which is what
// a login goes by, and the mailbox's own record holds it as a block that can be read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/records/field.h"
#include "store/records/scrambling.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOffice;
class RecordCursor;

// In place of the day on which the password was set: its owner must choose a new one.
inline constexpr uint32_t kPasswordMustChangeDate = 0xFFFFFFFF;

// Clients of this platform may remove a password that they do not know.
inline constexpr uint16_t kPasswordResetPlatform = 501;

// An empty text means no password.
struct Password {
  static Password Typed(std::string_view text) { return {std::string(text), TextForm::kTyped}; }
  // What came out of a block.
  static Password Stored(std::string_view text) { return {std::string(text), TextForm::kStored}; }

  bool empty() const { return UpToNul(text).empty(); }

  std::string text;
  TextForm form = TextForm::kTyped;
};

// Sets, changes or removes the password of an open mailbox, and lifts a lockout. A wrong old
// password answers 33455. After a failure one of the two still opens the mailbox, and
// ReadStoredPassword gives one that passes as the old one of the next change.
Status SetPassword(PostOffice& post_office, StoreFileId mailbox, const Password& new_password,
                   const Password& old_password);

// The password in the record of an open mailbox, as of its last refresh; empty when there is none.
Result<Password> ReadStoredPassword(PostOffice& post_office, StoreFileId mailbox);

// 0 when the typed text is the stored password, 33455 when not, 33456 or 33454 when none is stored.
// The password of a mailbox that this handle does not have open is not compared (33412).
Status VerifyPassword(PostOffice& post_office, StoreFileId mailbox, std::string_view text);

// From a typed text to the text that a block holds, and to a block. Above 63 bytes, 33459.
Result<std::string> NormalizePassword(const PostOffice& post_office, std::string_view text);
Result<PasswordBlock> MakePasswordBlock(const PostOffice& post_office, std::string_view text);

// All 64 bytes of a block, and the password at their start. A block without a terminator answers
// 33455.
Result<std::string> UnscramblePasswordBlock(PasswordBlock block);
Result<std::string> ReadPasswordBlock(const PasswordBlock& block);

// The password in a field that holds a block; empty for an empty field.
Result<std::string> ReadPasswordField(const RecordCursor& record, FieldSelector field);

}  // namespace ko

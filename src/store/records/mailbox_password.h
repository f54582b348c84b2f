// The password check. A password is never compared with anything: it protects the key of its
// mailbox, and a wrong one gives a key under which the file cannot be read.
#pragma once

#include <string_view>

#include "platform/bytes.h"
#include "store/io/file_spec.h"
#include "store/pages/cipher.h"
#include "store/records/scrambling.h"
#include "store/records/store_file_reference.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;

struct OpenedMailbox {
  StoreFileReference file;
  // kOk for the list's first password, kOpenedWithLaterPassword or kOpenedWithoutPassword.
  Status match = Status::kOk;
};

// Tries each password of the list, in which a NUL ends one and begins the next. 33341 when none
// fits, 33343 when the mailbox is locked out, 33400 when this handle has it open already; nothing
// stays open after a failure. The file's index definitions are loaded when they are first needed.
Result<OpenedMailbox> OpenMailboxWithPassword(PostOfficeHandle& post_office, FileSpec mailbox,
                                              std::string_view passwords,
                                              TextForm form = TextForm::kTyped);

// Puts a password's protection on a key, or takes it off again.
KeyBlock TogglePasswordProtection(KeyBlock key, ByteView scrambled_name);

}  // namespace ko

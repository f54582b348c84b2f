#include "store/records/mailbox_password.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "store/io/generations.h"
#include "store/io/store_file.h"
#include "store/pages/header_page.h"
#include "store/pages/key_page.h"
#include "store/pages/page_cache.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// Gives the file the key, and answers whether its header can then be read.
Result<bool> TryMailboxKey(StoreFile& file, const KeyBlock& key) {
  DropFilePages(file);
  file.SetCipher(MakeCipherState(key));
  const Status status = LoadHeader(file, KeyTrust::kOnTrial);
  // One wrong key in 65,536 passes the page's check value, and fails only on the header record.
  if (status == Status::kDamaged || status == Status::kFieldAbsent) return false;
  KO_RETURN_IF_ERROR(status);
  return true;
}

// Leaves the file with the key that fits, and says in `match` how that was found.
Status FindMailboxKey(StoreFile& file, std::string_view passwords, TextForm form, Status& match) {
  KO_ASSIGN_OR_RETURN(const KeyPage key_page, ReadKeyPage(file));
  const uint32_t flags = key_page.preamble().flags;
  if ((flags & KeyPagePreamble::kLockedOut) != 0) return Status::kKeyPageLocked;

  if ((flags & KeyPagePreamble::kPasswordProtected) == 0 || UpToNul(passwords).empty()) {
    match = Status::kOpenedWithoutPassword;
    KO_ASSIGN_OR_RETURN(const bool fits, TryMailboxKey(file, key_page.key_block()));
    return fits ? Status::kOk : Status::kPasswordRejected;
  }

  for (match = Status::kOk; !passwords.empty(); match = Status::kOpenedWithLaterPassword) {
    const std::string_view password = UpToNul(passwords);
    passwords.remove_prefix(std::min(password.size() + 1, passwords.size()));
    if (password.empty()) continue;
    KO_ASSIGN_OR_RETURN(const Bytes scrambled, ScrambleName(file.post_office(), password, form));
    const KeyBlock key = TogglePasswordProtection(key_page.key_block(), scrambled);
    KO_ASSIGN_OR_RETURN(const bool fits, TryMailboxKey(file, key));
    if (fits) return Status::kOk;
  }
  return Status::kPasswordRejected;
}

}  // namespace

Result<OpenedMailbox> OpenMailboxWithPassword(PostOfficeHandle& post_office, FileSpec mailbox,
                                              std::string_view passwords, TextForm form) {
  if (post_office.open_files().Find(mailbox.id) != nullptr) return Status::kFileAlreadyOpen;
  KO_ASSIGN_OR_RETURN(std::unique_ptr<StoreFile> file, OpenAnyGeneration(post_office, mailbox));
  Status match = Status::kOk;
  KO_RETURN_IF_ERROR(FindMailboxKey(*file, passwords, form, match));

  post_office.open_files().Add(std::move(file));
  post_office.mode().mailbox_opened = true;
  return OpenedMailbox{StoreFileReference(post_office, mailbox.id), match};
}

KeyBlock TogglePasswordProtection(KeyBlock key, ByteView scrambled_name) {
  const MutableByteView bytes = key.key();
  for (size_t i = 0; i < std::min(bytes.size(), scrambled_name.size()); ++i) {
    bytes[i] ^= scrambled_name[i];
  }
  return key;
}

}  // namespace ko

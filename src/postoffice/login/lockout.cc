#include "postoffice/login/lockout.h"

#include <memory>

#include "postoffice/post_office.h"
#include "store/io/file_lock.h"
#include "store/io/generations.h"
#include "store/io/store_file.h"
#include "store/pages/key_page.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

bool IsLockedOut(const KeyPagePreamble& preamble) {
  return (preamble.flags & KeyPagePreamble::kLockedOut) != 0;
}

Status LockoutStatus(StoreFile& mailbox) {
  KO_ASSIGN_OR_RETURN(const KeyPagePreamble preamble, GetKeyPagePreamble(mailbox));
  return IsLockedOut(preamble) ? Status::kLockedOut : Status::kOk;
}

Status AddFailedLogin(StoreFile& mailbox, uint32_t limit) {
  KO_ASSIGN_OR_RETURN(KeyPagePreamble preamble, GetKeyPagePreamble(mailbox));
  if (++preamble.failed_logins >= limit) preamble.flags |= KeyPagePreamble::kLockedOut;
  return SetKeyPagePreamble(mailbox, preamble);
}

Status AddFailedLoginLocked(StoreFile& mailbox, uint32_t limit) {
  KO_RETURN_IF_ERROR(LockFileSimple(mailbox, SimpleLockWait::kWait));
  const Status counted = AddFailedLogin(mailbox, limit);
  return FirstFailure(counted, UnlockFileSimple(mailbox));
}

// Runs `use` on the mailbox as this handle has it open, or else on the first generation that opens,
// of which only the key page is read. A password that has just failed may have met a damaged first
// page: that is a wrong password to the login, and reading the page here under the file's own key
// would report it as trouble and poison the handle.
template <typename Use>
Status WithKeyPageOf(PostOfficeHandle& store, FileSpec mailbox, Use use) {
  if (StoreFile* const open = store.open_files().Find(mailbox.id)) return use(*open);
  KO_ASSIGN_OR_RETURN(const std::unique_ptr<StoreFile> file, OpenAnyGeneration(store, mailbox));
  return use(*file);
}

}  // namespace

Status GetMailboxLoginState(PostOffice& post_office, StoreFileId mailbox) {
  PostOfficeHandle& store = post_office.store();
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(store));
  if (mailbox.is_null()) return Status::kBadArgument;
  KO_ASSIGN_OR_RETURN(StoreFile* const opened,
                      OpenMailboxStoreFile(store, {mailbox, StoreFileGeneration(store, mailbox)}));
  const AttachedFile file(*opened);
  KO_ASSIGN_OR_RETURN(const KeyPagePreamble preamble, GetKeyPagePreamble(*file));
  if (IsLockedOut(preamble)) return Status::kLockedOut;
  return (preamble.flags & KeyPagePreamble::kPasswordProtected) != 0 ? Status::kPasswordSet
                                                                     : Status::kNoPasswordSet;
}

Status CheckMailboxLockout(PostOffice& post_office, FileSpec mailbox) {
  PostOfficeHandle& store = post_office.store();
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(store));
  return WithKeyPageOf(store, mailbox, LockoutStatus);
}

Status SetMailboxLockout(PostOffice& post_office, StoreFileId mailbox, Lockout change) {
  KO_ASSIGN_OR_RETURN(auto bracket, StoreChange::Begin(post_office.store(), mailbox));
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindOpenStoreFile(post_office.store(), mailbox));
  KO_ASSIGN_OR_RETURN(KeyPagePreamble preamble, GetKeyPagePreamble(*file));
  if (IsLockedOut(preamble) != (change == Lockout::kImpose)) {
    preamble.flags ^= KeyPagePreamble::kLockedOut;
    if (change == Lockout::kLift) preamble.failed_logins = 0;
    KO_RETURN_IF_ERROR(SetKeyPagePreamble(*file, preamble));
  }
  return bracket.Commit();
}

Status CountFailedLogin(PostOffice& post_office, FileSpec mailbox, uint32_t limit) {
  return WithKeyPageOf(post_office.store(), mailbox,
                       [limit](StoreFile& file) { return AddFailedLoginLocked(file, limit); });
}

Status ForgetFailedLogins(PostOffice& post_office, StoreFileId mailbox) {
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindOpenStoreFile(post_office.store(), mailbox));
  KO_ASSIGN_OR_RETURN(KeyPagePreamble preamble, GetKeyPagePreamble(*file));
  if (preamble.failed_logins == 0) return Status::kOk;
  preamble.failed_logins = 0;
  return SetKeyPagePreamble(*file, preamble);
}

}  // namespace ko

#include "postoffice/login/login.h"

#include "postoffice/external_program.h"
#include "postoffice/login/account.h"
#include "postoffice/login/call_password.h"
#include "postoffice/login/lockout.h"
#include "postoffice/login/passwords.h"
#include "postoffice/login/user_names.h"
#include "postoffice/post_office.h"
#include "postoffice/settings.h"
#include "store/current_time.h"
#include "store/indexes/file_indexes.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"
#include "store/records/mailbox_password.h"
#include "store/records/md5.h"
#include "store/records/record_calls.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

// The passwords to try, with NULs between them. The first is the one that the caller wants.
using PasswordList = Password;

Result<Account> FindAccount(PostOffice& post_office, std::string_view name, LoginMarks marks) {
  KO_RETURN_IF_ERROR(RefreshStoreFile(post_office.store(), kDirectoryFile));
  KO_ASSIGN_OR_RETURN(const RecordId entry, FindDirectoryName(post_office, name));
  KO_ASSIGN_OR_RETURN(const Account account, ReadAccount(post_office, entry));
  if (marks.session && account.flags.uncounted) return Status::kLoginRefused;
  if (!account.mailbox.id.is_user_mailbox()) return Status::kRecordUnusable;
  return account;
}

// Never answers kOk.
Status RefuseCredentials(PostOffice& post_office, const Account& account) {
  if (account.rules.lockout_limit != 0) {
    KO_RETURN_IF_ERROR(CountFailedLogin(post_office, account.mailbox, account.rules.lockout_limit));
  }
  return Status::kWrongPassword;
}

Result<PasswordList> PasswordsOf(PostOffice& /*post_office*/, const Account& /*account*/,
                                 const PasswordCredentials& credentials) {
  const std::string_view text = UpToNul(credentials.text);
  if (text.size() > kPasswordBlockSize) return Status::kPasswordTooLong;
  return PasswordList::Typed(text);
}

Result<PasswordList> PasswordsOf(PostOffice& /*post_office*/, const Account& /*account*/,
                                 const BlockCredentials& credentials) {
  if (credentials.length == 0) return PasswordList{};
  KO_ASSIGN_OR_RETURN(const std::string list, UnscramblePasswordBlock(credentials.block));
  if (credentials.length > list.size()) return Status::kPasswordTooLong;
  return PasswordList::Stored(list.substr(0, credentials.length));
}

Result<PasswordList> PasswordsOf(PostOffice& post_office, const Account& account,
                                 const ChallengeCredentials& credentials) {
  // The lockout comes first, or the answer would still tell a right guess from a wrong one.
  KO_RETURN_IF_ERROR(CheckMailboxLockout(post_office, account.mailbox));
  KO_ASSIGN_OR_RETURN(auto file, StoreFileReference::Open(post_office.store(), account.mailbox.id));
  KO_ASSIGN_OR_RETURN(Password stored, ReadStoredPassword(post_office, account.mailbox.id));
  KO_RETURN_IF_ERROR(file.Close());
  if (MakeChallengeDigest(credentials.challenge, stored.text) != credentials.response) {
    return RefuseCredentials(post_office, account);
  }
  return stored;
}

// Answers kPasswordRejected when no password fits.
Result<OpenedMailbox> OpenAccountMailbox(PostOfficeHandle& store, const Account& account,
                                         const PasswordList& passwords) {
  Result<OpenedMailbox> opened =
      OpenMailboxWithPassword(store, account.mailbox, passwords.text, passwords.form);
  if (opened.status() == Status::kKeyPageLocked) return Status::kLockedOut;
  KO_RETURN_IF_ERROR(opened);
  KO_RETURN_IF_ERROR(RefreshStoreFile(store, account.mailbox.id));
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindOpenStoreFile(store, account.mailbox.id));
  KO_RETURN_IF_ERROR(LoadKeyDefinitions(*file));

  KO_ASSIGN_OR_RETURN(const auto record, OpenRecord(*file, kFileRecord));
  KO_ASSIGN_OR_RETURN(const RecordId owner, record.NumberOr(FieldTag::kHolder, 0));
  if (owner != account.entry) return Status::kRecordUnusable;
  return opened;
}

Result<uint32_t> PasswordDate(PostOfficeHandle& store, const Account& account) {
  if (account.flags.post_office) return 0;
  KO_ASSIGN_OR_RETURN(const auto record, OpenRecord(store, {account.mailbox.id, kFileRecord}));
  return record.NumberOr(FieldTag::kPasswordDate, 0);
}

Status ChangePasswordAtLogin(PostOffice& post_office, const Account& account, Status match,
                             const Password& wanted) {
  const bool is_first_password =
      match == Status::kOpenedWithoutPassword && wanted.text.size() >= account.rules.min_length;
  if (wanted.empty() || (!is_first_password && match != Status::kOpenedWithLaterPassword)) {
    return Status::kOk;
  }
  KO_ASSIGN_OR_RETURN(const Password stored, ReadStoredPassword(post_office, account.mailbox.id));
  return SetPassword(post_office, account.mailbox.id, wanted, stored);
}

Status MarkLoggedIn(PostOffice& post_office, StoreFileId mailbox, LoginMarks marks) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office.store(), mailbox));
  KO_ASSIGN_OR_RETURN(auto record, OpenRecord(post_office.store(), {mailbox, kFileRecord}));
  KO_ASSIGN_OR_RETURN(const FieldEntry date, record.Entry(FieldTag::kLastLoginDate));
  KO_ASSIGN_OR_RETURN(const FieldEntry time, record.Entry(FieldTag::kLastLoginTime));
  const Db6Time now = CurrentDateAndTime();
  KO_RETURN_IF_ERROR(record.Set(date, now.date));
  KO_RETURN_IF_ERROR(record.Set(time, now.time));
  KO_RETURN_IF_ERROR(record.ChangeFlags(
      (marks.session ? kSessionLoginMark : 0) | (marks.second ? kSecondLoginMark : 0),
      FlagChange::kSet));
  KO_RETURN_IF_ERROR(record.Commit());
  KO_RETURN_IF_ERROR(ForgetFailedLogins(post_office, mailbox));
  return change.Commit();
}

Status MarkLoggedOut(PostOfficeHandle& store, StoreFileId mailbox) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, mailbox));
  KO_ASSIGN_OR_RETURN(auto record, OpenRecord(store, {mailbox, kFileRecord}));
  KO_RETURN_IF_ERROR(record.ChangeFlags(kSessionLoginMark | kSecondLoginMark, FlagChange::kClear));
  KO_RETURN_IF_ERROR(record.Commit());
  return change.Commit();
}

// Answers kPasswordRejected when no password fits. The password changes last, so that only a login
// that stands changes it. Should that change fail, the marks stay behind without a holder, where
// they read as stale.
Result<Login> CheckLogin(PostOffice& post_office, const Account& account,
                         const PasswordList& passwords, LoginMarks marks) {
  PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(OpenedMailbox opened, OpenAccountMailbox(store, account, passwords));

  const Password first{std::string(UpToNul(passwords.text)), passwords.form};
  KO_ASSIGN_OR_RETURN(const uint32_t date_set, PasswordDate(store, account));
  const Status warning = account.rules.Judge(first.text.size(), date_set);
  KO_RETURN_IF_ERROR(MarkLoggedIn(post_office, account.mailbox.id, marks));
  KO_RETURN_IF_ERROR(ChangePasswordAtLogin(post_office, account, opened.match, first));

  opened.file.Keep();
  post_office.set_login_flags(account.flags);
  return Login{account.entry, account.mailbox.id, account.flags, warning};
}

// The administrator's password is only tested: nothing in that mailbox changes.
Result<std::string> UnlockCallPassword(PostOffice& post_office, RecordId caller,
                                       const PasswordList& passwords) {
  KO_ASSIGN_OR_RETURN(const RecordId own_entry, GetOwnEntry(post_office));
  KO_ASSIGN_OR_RETURN(const Account administrator, ReadAccount(post_office, own_entry));
  KO_ASSIGN_OR_RETURN(const OpenedMailbox opened,
                      OpenAccountMailbox(post_office.store(), administrator, passwords));
  return ReadCallPassword(post_office, opened.file.id(), caller);
}

Result<Login> LoginThroughAdministrator(PostOffice& post_office, const Account& caller,
                                        const PasswordList& passwords, LoginMarks marks) {
  KO_ASSIGN_OR_RETURN(const std::string call_password,
                      UnlockCallPassword(post_office, caller.entry, passwords));
  return CheckLogin(post_office, caller, Password::Stored(call_password), marks);
}

}  // namespace

std::string MakeChallengeDigest(std::string_view challenge, std::string_view password) {
  return Md5HexDigest(std::string(UpToNul(challenge)).append(password));
}

Result<Login> LoginUser(PostOffice& post_office, std::string_view name,
                        const LoginCredentials& credentials, LoginMarks marks) {
  PostOfficeHandle& store = post_office.store();
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(store));
  if (store.client().caller_name.empty()) store.SetCallerName(UpToNul(name));
  LogExternalProgramResult(post_office);

  KO_ASSIGN_OR_RETURN(const Account account, FindAccount(post_office, name, marks));
  const auto passwords_of = [&](const auto& form) {
    return PasswordsOf(post_office, account, form);
  };
  KO_ASSIGN_OR_RETURN(const PasswordList passwords, std::visit(passwords_of, credentials));

  Result<Login> login = CheckLogin(post_office, account, passwords, marks);
  if (login.status() != Status::kPasswordRejected) return login;
  if (account.flags.post_office && !account.flags.own_entry) {
    login = LoginThroughAdministrator(post_office, account, passwords, marks);
  }
  return login.ok() ? login : RefuseCredentials(post_office, account);
}

Status LogoutUser(PostOffice& post_office, StoreFileId mailbox) {
  post_office.set_login_flags({});
  const Status cleared = MarkLoggedOut(post_office.store(), mailbox);
  return FirstFailure(cleared, CloseStoreFile(post_office.store(), mailbox));
}

}  // namespace ko

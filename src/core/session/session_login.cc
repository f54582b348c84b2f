// The ways into a session and the way out.

#include "core/lists/list.h"
#include "core/session/entry_names.h"
#include "core/session/same_post_office.h"
#include "core/session/session.h"
#include "core/session/stored_setting.h"
#include "postoffice/login/user_names.h"
#include "store/current_time.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"

namespace ko {
namespace {

ApiError MapLoginStatus(Status status) {
  return status == Status::kKeyNotFound ? ApiError::kNoSuchUser : MapStatusToApiError(status);
}

uint16_t LoginKindOf(const LoginResultFlags& flags) {
  if (flags.own_entry) return KO_LOGIN_POST_OFFICE;
  return flags.administrator_user ? KO_LOGIN_ADMINISTRATOR_USER : KO_LOGIN_USER;
}

// An entry's id means a user only within its own post office. And a delegate who could go on
// through the owner's links would get wherever the owner is admitted.
ApiError CheckMayActAsDelegate(const Session& parent, const Session& session) {
  if (parent.UserEntryId() == 0 || parent.OpeningUserId() != 0) return ApiError::kNotPermitted;
  KO_ASSIGN_OR_RETURN(const bool same_post_office, IsSamePostOffice(parent, session));
  return same_post_office ? ApiError::kOk : ApiError::kNotPermitted;
}

ApiError CheckDelegatePermission(uint32_t permission, OptionTable options) {
  if ((permission & KO_DELEGATE_ADMITTED) == 0) return ApiError::kNotPermitted;
  if ((permission & KO_DELEGATE_LIMITED) == 0) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const uint32_t accepted, NumberOptionOr(options, KO_OPT_ACCEPT_LIMITS, 0));
  const bool admitted = (permission & KO_DELEGATE_LIMITED_ADMITTED) != 0 && accepted != 0;
  return admitted ? ApiError::kOk : ApiError::kNotPermitted;
}

}  // namespace

ApiError Session::Login(std::string_view name, const LoginCredentials& credentials) {
  if (IsLoggedIn()) return ApiError::kFailed;
  const Result<ko::Login> login = LoginUser(*post_office_, name, credentials);
  if (!login.ok()) return MapLoginStatus(login.status());

  if (const ApiError error = CompleteLogin(name, *login); !IsOk(error)) {
    IgnoreFailure(Logout());
    return error;
  }
  return MapStatusToApiError(login->warning);
}

ApiError Session::CompleteLogin(std::string_view name, const ko::Login& login) {
  login_.kind = LoginKindOf(login.flags);
  login_.user = login.entry;
  login_.is_post_office = login.flags.post_office;
  login_.mailbox = login.mailbox;
  KO_RETURN_IF_ERROR(LoadUserEntry());
  if (login.flags.through_alias) {
    KO_ASSIGN_OR_RETURN(login_.login_name_entry, FindDirectoryName(*post_office_, name));
  }

  if (IsFullAdministrator() || (IsAdministrator() && IsMobileSession())) {
    login_.rights = KO_RIGHT_ALL;
  } else {
    KO_ASSIGN_OR_RETURN(login_.rights, services_->RightsOfUser(*this, login_.user));
  }
  return ApiError::kOk;
}

ApiError Session::LoadUserEntry() {
  KO_ASSIGN_OR_RETURN(login_.user_name, ReadEntryName(*this, login_.user, NameOrder::kFirstLast));
  KO_ASSIGN_OR_RETURN(
      login_.user_post_office,
      ReadStoredNumber(GetPostOfficeHandle(), {kDirectoryFile, login_.user}, FieldTag::kLocation));
  return ApiError::kOk;
}

// A failure needs no undoing, since the session does not survive it.
ApiError Session::LoginAsDelegate(const Session& parent, OptionTable options) {
  KO_ASSIGN_OR_RETURN(const std::string_view name, FindTextOption(options, KO_OPT_MAILBOX_OWNER));
  KO_RETURN_IF_ERROR(CheckMayActAsDelegate(parent, *this));
  const Result<RecordId> owner = FindDirectoryName(*post_office_, name);
  if (!owner.ok()) return MapLoginStatus(owner.status());
  KO_ASSIGN_OR_RETURN(const uint32_t permission,
                      services_->DelegatePermission(*this, *owner, parent.UserEntryId()));
  KO_RETURN_IF_ERROR(CheckDelegatePermission(permission, options));

  PostOfficeHandle& store = GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(const uint32_t mailbox,
                      GetRecordValue(store, {kDirectoryFile, *owner}, FieldTag::kMailbox));
  login_.kind = KO_LOGIN_USER;
  login_.user = *owner;
  login_.mailbox = StoreFileId(mailbox);
  login_.delegate = parent.UserEntryId();
  KO_RETURN_IF_ERROR(LoadUserEntry());
  KO_RETURN_IF_ERROR(OpenMailboxFile(store, login_.mailbox));

  const Db6Time now = CurrentDateAndTime();
  return StoreFields(store, {login_.mailbox, kFileRecord},
                     {{FieldTag::kLastLoginDate, now.date}, {FieldTag::kLastLoginTime, now.time}});
}

ApiError Session::LoginGuest() {
  if (IsLoggedIn()) return ApiError::kFailed;
  login_.kind = KO_LOGIN_GUEST;
  return ApiError::kOk;
}

ApiError Session::Logout() {
  const ApiError sent = services_->SendQueuedUpdates(*this);
  spare_folder_list_ = nullptr;
  // The mailbox is closed even when its marks cannot be cleared, and the user is gone either way.
  if (!login_.mailbox.is_null()) IgnoreFailure(LogoutUser(*post_office_, login_.mailbox));
  login_ = {};
  return sent;
}

}  // namespace ko

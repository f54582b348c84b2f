#include "core/session/session_passwords.h"

#include "core/session/session.h"
#include "core/session/stored_setting.h"
#include "postoffice/login/passwords.h"
#include "store/current_time.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

// Another session may have changed the password since this one last looked.
ApiResult<Bytes> ReadBlockAfresh(PostOfficeHandle& store, StoreFileId mailbox, FieldTag field) {
  KO_RETURN_IF_ERROR(RefreshStoreFile(store, mailbox));
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenRecord(store, {mailbox, kFileRecord}));
  KO_ASSIGN_OR_RETURN(Bytes block, record.Data(field));
  // Callers bring buffers of the size of a block.
  if (block.size() > kPasswordBlockSize) return ApiError::kFailed;
  return block;
}

}  // namespace

ApiResult<Bytes> ReadUserPasswordBlock(const Session& session) {
  // With the block, a delegate could log in as the owner.
  if (session.OpeningUserId() != 0) return ApiError::kNotPermitted;
  return ReadBlockAfresh(session.GetPostOfficeHandle(), session.MailboxFileId(),
                         FieldTag::kPassword);
}

ApiResult<uint32_t> UserPasswordBlockSize(const Session& session) {
  KO_ASSIGN_OR_RETURN(
      const Bytes block,
      ReadBlockAfresh(session.GetPostOfficeHandle(), session.MailboxFileId(), FieldTag::kPassword));
  return static_cast<uint32_t>(block.size());
}

ApiResult<Bytes> ReadPostOfficePasswordBlock(const Session& session) {
  if (!(session.IsMobileSession() ? session.IsAdministrator() : session.IsFullAdministrator())) {
    return ApiError::kNotPermitted;
  }
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(
      const uint32_t id,
      GetRecordValue(store, {kDirectoryFile, session.PostOfficeId()}, FieldTag::kMailbox));
  KO_ASSIGN_OR_RETURN(const auto mailbox, StoreFileReference::Open(store, StoreFileId(id)));
  return ReadBlockAfresh(store, mailbox.id(), FieldTag::kPassword);
}

ApiError ChangeUserPassword(const Session& session, std::string_view password) {
  if (session.OpeningUserId() != 0) return ApiError::kNotPermitted;
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(const uint32_t min_length,
                      ReadStoredNumber(store, {kDirectoryFile, session.PostOfficeId()},
                                       FieldTag::kMinPasswordLength));
  if (password.size() < min_length) return ApiError::kNewPasswordShort;

  PostOffice& post_office = session.GetPostOffice();
  const StoreFileId mailbox = session.MailboxFileId();
  KO_RETURN_IF_ERROR(RefreshStoreFile(store, mailbox));
  KO_ASSIGN_OR_RETURN(const Password old_password, ReadStoredPassword(post_office, mailbox));
  return MapStatusToApiError(
      SetPassword(post_office, mailbox, Password::Typed(password), old_password));
}

ApiError ChangeCallPassword(const Session& session, std::string_view password) {
  if (!session.IsFullAdministrator()) return ApiError::kNotPermitted;
  KO_ASSIGN_OR_RETURN(const PasswordBlock block,
                      MakePasswordBlock(session.GetPostOffice(), password));
  const Db6Time now = CurrentDateAndTime();
  return StoreFields(session.GetPostOfficeHandle(), {session.MailboxFileId(), kFileRecord},
                     {{FieldTag::kCallPassword, ByteView(block)},
                      {FieldTag::kCallPasswordDate, now.date},
                      {FieldTag::kCallPasswordTime, now.time}});
}

ApiError Session::VerifyOldPassword(std::string_view password) {
  if (!IsLoggedIn()) return ApiError::kNotLoggedIn;
  if (!IsOk(RefreshStoreFile(GetPostOfficeHandle(), login_.mailbox))) return ApiError::kFailed;
  switch (VerifyPassword(*post_office_, login_.mailbox, password)) {
    case Status::kOk:
    case Status::kNoPasswordSet:
    case Status::kPasswordMissing:
      return ApiError::kOk;
    default:
      return ApiError::kFailed;
  }
}

ApiError Session::VerifyOldCallPassword(std::string_view password) {
  if (!IsLoggedIn()) return ApiError::kNotLoggedIn;
  if (!IsFullAdministrator()) return ApiError::kNotPermitted;
  const Result<std::string> typed = NormalizePassword(*post_office_, password);
  if (typed.status() == Status::kPasswordTooLong) return ApiError::kWrongPassword;
  KO_RETURN_IF_ERROR(typed);

  KO_ASSIGN_OR_RETURN(const Bytes bytes, ReadBlockAfresh(GetPostOfficeHandle(), login_.mailbox,
                                                         FieldTag::kCallPassword));
  PasswordBlock block{};
  CopyBytes(bytes, block);
  KO_ASSIGN_OR_RETURN(const std::string stored, ReadPasswordBlock(block));
  return *typed == stored ? ApiError::kOk : ApiError::kWrongPassword;
}

}  // namespace ko

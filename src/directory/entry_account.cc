#include "directory/entry_account.h"

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "core/session/stored_setting.h"
#include "directory/entries/directory_record.h"
#include "ko/directory_attributes.h"
#include "postoffice/login/lockout.h"
#include "postoffice/login/passwords.h"
#include "postoffice/post_office.h"
#include "postoffice/settings.h"
#include "postoffice/shutdown.h"
#include "store/current_time.h"
#include "store/records/containers.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

ApiResult<StoreFileReference> OpenEntryMailbox(Session& session, const DirectoryRecord& entry) {
  if (entry.mailbox.is_null()) return ApiError::kFailed;
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(StoreFileReference mailbox,
                      StoreFileReference::OpenUpToDate(store, entry.mailbox));
  return mailbox;
}

ApiResult<FileSpec> MailboxSpec(const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(const uint32_t generation,
                      entry.record.NumberOr(FieldTag::kMailboxGeneration, 0));
  return FileSpec{entry.mailbox, static_cast<uint8_t>(generation)};
}

ApiResult<uint32_t> ReadMailboxFlags(Session& session, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(const StoreFileReference mailbox, OpenEntryMailbox(session, entry));
  return ReadRecordNumber(session.GetPostOfficeHandle(), {mailbox.id(), kFileRecord},
                          FieldTag::kRecordFlags);
}

// The public entry whose mailbox is to be changed, as it is now.
ApiResult<DirectoryRecord> OpenAccountOwner(Session& session, const DirectoryRecord& entry) {
  if (!session.HasRight(KO_RIGHT_PASSWORDS)) return ApiError::kNotPermitted;
  const RecordId id = entry.is_public() ? entry.id() : entry.public_entry;
  if (id == 0) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(RefreshStoreFile(session.GetPostOfficeHandle(), kDirectoryFile));
  return DirectoryRecord::Open(session.GetPostOfficeHandle(), {kDirectoryFile, id});
}

bool LogsInHere(const Session& session, const DirectoryRecord& entry) {
  return std::string_view("PLR").find(EntryKindLetter(entry, session.PostOfficeId())) !=
         std::string_view::npos;
}

ApiResult<uint32_t> ReadPasswordRule(const Session& session, FieldTag rule) {
  return ReadStoredNumber(session.GetPostOfficeHandle(), {kDirectoryFile, session.PostOfficeId()},
                          rule);
}

ApiResult<bool> MustReplaceGivenPassword(const Session& session) {
  KO_ASSIGN_OR_RETURN(const uint32_t rules, ReadPasswordRule(session, FieldTag::kPasswordFlags));
  return (rules & kReplaceGivenPasswordRule) != 0;
}

Status ReplacePassword(PostOffice& post_office, StoreFileId mailbox, std::string_view password) {
  if (post_office.client_version().platform() != kPasswordResetPlatform) {
    KO_ASSIGN_OR_RETURN(const Password old_password, ReadStoredPassword(post_office, mailbox));
    return SetPassword(post_office, mailbox, Password::Typed(password), old_password);
  }
  // A password that is refused must not leave the mailbox without one.
  KO_RETURN_IF_ERROR(MakePasswordBlock(post_office, password));
  KO_RETURN_IF_ERROR(SetPassword(post_office, mailbox, {}, {}));
  return SetPassword(post_office, mailbox, Password::Typed(password), {});
}

ApiError GivePassword(Session& session, StoreFileId mailbox, std::string_view password) {
  PostOffice& post_office = session.GetPostOffice();
  const Status state = mailbox == session.MailboxFileId()
                           ? Status::kPasswordSet
                           : GetMailboxLoginState(post_office, mailbox);
  if (state == Status::kPasswordSet) {
    return MapStatusToApiError(ReplacePassword(post_office, mailbox, password));
  }
  if (state != Status::kNoPasswordSet) return MapStatusToApiError(state);
  return MapStatusToApiError(SetPassword(post_office, mailbox, Password::Typed(password), {}));
}

}  // namespace

ApiResult<LastLogin> ReadLastLogin(Session& session, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(const StoreFileReference mailbox, OpenEntryMailbox(session, entry));
  KO_ASSIGN_OR_RETURN(const RecordCursor record,
                      OpenRecord(session.GetPostOfficeHandle(), {mailbox.id(), kFileRecord}));
  LastLogin login;
  KO_ASSIGN_OR_RETURN(login.date, record.NumberOr(FieldTag::kLastLoginDate, 0));
  KO_ASSIGN_OR_RETURN(login.time, record.NumberOr(FieldTag::kLastLoginTime, 0));
  return login;
}

ApiResult<uint32_t> ReadLoginMarks(Session& session, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(const uint32_t flags, ReadMailboxFlags(session, entry));
  uint32_t marks = 0;
  if ((flags & kSessionLoginMark) != 0) marks |= KO_LOGIN_MARK_SESSION;
  if ((flags & kSecondLoginMark) != 0) marks |= KO_LOGIN_MARK_SECOND;
  if (marks == 0) return marks;
  KO_ASSIGN_OR_RETURN(const FileSpec mailbox, MailboxSpec(entry));
  const bool unused = TryExclusiveOpen(session.GetPostOffice(), mailbox) == Status::kOk;
  return unused ? marks | KO_LOGIN_MARK_STALE : marks;
}

ApiResult<bool> IsEntryLockedOut(Session& session, const DirectoryRecord& entry) {
  if (entry.kind != EntryKind::kUser || entry.mailbox.is_null()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const FileSpec mailbox, MailboxSpec(entry));
  const Status state = CheckMailboxLockout(session.GetPostOffice(), mailbox);
  if (state == Status::kLockedOut) return true;
  KO_RETURN_IF_ERROR(state);
  return false;
}

ApiError SetEntryPassword(Session& session, const DirectoryRecord& entry,
                          std::string_view password) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord owner, OpenAccountOwner(session, entry));
  if (!LogsInHere(session, owner)) return ApiError::kFailed;
  if (owner.id() == session.PostOfficeId() && !session.IsFullAdministrator()) {
    return ApiError::kNotPermitted;
  }
  KO_ASSIGN_OR_RETURN(const uint32_t min_length,
                      ReadPasswordRule(session, FieldTag::kMinPasswordLength));
  if (!password.empty() && password.size() < min_length) return ApiError::kNewPasswordShort;
  KO_ASSIGN_OR_RETURN(const bool must_replace, MustReplaceGivenPassword(session));

  KO_ASSIGN_OR_RETURN(StoreFileReference mailbox, OpenEntryMailbox(session, owner));
  const ApiError given = GivePassword(session, mailbox.id(), password);
  if (must_replace && (given == ApiError::kOk || given == ApiError::kLockedOut)) {
    KO_RETURN_IF_ERROR(StoreFields(session.GetPostOfficeHandle(), {mailbox.id(), kFileRecord},
                                   {{FieldTag::kPasswordDate, kPasswordMustChangeDate}}));
  }
  return FirstFailure(given, MapStatusToApiError(mailbox.Close()));
}

ApiError ClearLockout(Session& session, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord owner, OpenAccountOwner(session, entry));
  KO_ASSIGN_OR_RETURN(const bool locked_out, IsEntryLockedOut(session, owner));
  if (!locked_out) return ApiError::kOk;
  if (!LogsInHere(session, owner)) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const bool must_replace, MustReplaceGivenPassword(session));

  KO_ASSIGN_OR_RETURN(StoreFileReference mailbox, OpenEntryMailbox(session, owner));
  // The lockout goes last, because its page cannot be abandoned.
  KO_RETURN_IF_ERROR(StoreFields(
      session.GetPostOfficeHandle(), {mailbox.id(), kFileRecord},
      {{FieldTag::kPasswordDate, must_replace ? kPasswordMustChangeDate : CurrentDate()}}));
  KO_RETURN_IF_ERROR(SetMailboxLockout(session.GetPostOffice(), mailbox.id(), Lockout::kLift));
  return MapStatusToApiError(mailbox.Close());
}

}  // namespace ko

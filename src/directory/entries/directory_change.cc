#include "directory/entries/directory_change.h"

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "postoffice/login/passwords.h"
#include "postoffice/mailbox_files.h"
#include "postoffice/post_office.h"
#include "store/io/io_paths.h"
#include "store/io/open_store_files.h"
#include "store/io/trouble_log.h"
#include "store/post_office_handle.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

Status SetFirstPassword(PostOffice& post_office, StoreFileId mailbox, std::string_view password) {
  KO_ASSIGN_OR_RETURN(auto file, StoreFileReference::Open(post_office.store(), mailbox));
  KO_RETURN_IF_ERROR(SetPassword(post_office, mailbox, Password::Typed(password), {}));
  return file.Close();
}

}  // namespace

ApiResult<DirectoryChange> DirectoryChange::Begin(Session& session, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreChange bracket, StoreChange::Begin(session.GetPostOfficeHandle(), file));
  return DirectoryChange(session, file, std::move(bracket));
}

// The lock is still held, so no other process can have been given one of these numbers. The files
// are removed by their names, which works even after a failure has poisoned the handle.
DirectoryChange::~DirectoryChange() {
  for (const StoreFileId mailbox : new_mailboxes_) {
    // A leftover only costs its number.
    IgnoreFailure(IoRemoveFile(BuildStoreFileName(store().directory(), {mailbox})));
  }
}

PostOfficeHandle& DirectoryChange::store() const { return session_->GetPostOfficeHandle(); }

ApiResult<DirectoryRecord> DirectoryChange::OpenEntry(RecordId entry) const {
  return DirectoryRecord::Open(store(), {file_, entry});
}

ApiError DirectoryChange::CommitEntry(RecordCursor& entry) const {
  if (!is_public()) KO_RETURN_IF_ERROR(StampChangeNumber(entry));
  return MapStatusToApiError(entry.Commit());
}

ApiError DirectoryChange::GiveMailbox(DirectoryRecord& owner, std::string_view password) {
  PostOffice& post_office = session_->GetPostOffice();
  KO_ASSIGN_OR_RETURN(const StoreFileId mailbox, CreateMailboxFile(post_office));
  new_mailboxes_.push_back(mailbox);
  KO_RETURN_IF_ERROR(InitializeMailboxFile(post_office, owner.kind, mailbox, owner.id()));
  if (!password.empty()) KO_RETURN_IF_ERROR(SetFirstPassword(post_office, mailbox, password));

  KO_RETURN_IF_ERROR(
      owner.record.SetAll({{FieldTag::kMailbox, mailbox}, {FieldTag::kMailboxGeneration, 0U}}));
  owner.mailbox = mailbox;
  return CommitEntry(owner.record);
}

ApiError DirectoryChange::HoldMailboxLock(StoreFileId mailbox) {
  KO_ASSIGN_OR_RETURN(auto file, StoreFileReference::Open(store(), mailbox));
  KO_ASSIGN_OR_RETURN(auto lock, StoreChange::Begin(store(), mailbox));
  held_mailboxes_.push_back({std::move(file), std::move(lock)});
  return ApiError::kOk;
}

ApiError DirectoryChange::Commit() {
  // Even a commit that fails may have put their owners on disk.
  new_mailboxes_.clear();
  KO_RETURN_IF_ERROR(bracket_.Commit());
  committed_ = true;
  held_mailboxes_.clear();  // nothing in them has changed

  // The change stands, so it is what the caller hears of. The operator hears of the rest.
  for (const auto& work : std::exchange(after_commit_, {})) {
    if (work() != ApiError::kOk) ReportUnfinishedWork();
  }
  return ApiError::kOk;
}

void DirectoryChange::ReportUnfinishedWork() const {
  if (const Result<StoreFile*> open = FindOpenStoreFile(store(), file_); open.ok()) {
    ReportFileTrouble(**open,
                      {.severity = TroubleSeverity::kWarning, .event = TroubleEvent::kWrite});
  }
}

}  // namespace ko

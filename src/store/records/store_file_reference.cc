#include "store/records/store_file_reference.h"

#include "store/records/containers.h"

namespace ko {

Result<StoreFileReference> StoreFileReference::Open(PostOfficeHandle& post_office,
                                                    StoreFileId file) {
  KO_RETURN_IF_ERROR(file.is_user_mailbox() ? OpenMailboxFile(post_office, file)
                                            : OpenStoreFile(post_office, file));
  return StoreFileReference(post_office, file);
}

Result<StoreFileReference> StoreFileReference::OpenForOneChange(PostOfficeHandle& post_office,
                                                                FileSpec mailbox) {
  KO_RETURN_IF_ERROR(OpenMailboxFileForOneChange(post_office, mailbox));
  return StoreFileReference(post_office, mailbox.id);
}

Result<StoreFileReference> StoreFileReference::OpenUpToDate(PostOfficeHandle& post_office,
                                                            StoreFileId file) {
  KO_ASSIGN_OR_RETURN(StoreFileReference opened, Open(post_office, file));
  KO_RETURN_IF_ERROR(RefreshStoreFile(post_office, file));
  return opened;
}

StoreFileReference& StoreFileReference::operator=(StoreFileReference&& other) noexcept {
  StoreFileReference replaced(std::move(other));
  std::swap(post_office_, replaced.post_office_);
  std::swap(file_, replaced.file_);
  return *this;
}

StoreFileReference::~StoreFileReference() {
  // Every commit has been synced, so a close that fails loses nothing.
  if (is_open()) IgnoreFailure(CloseOpenStoreFile(*post_office_, file_));
}

Status StoreFileReference::Close() {
  if (!is_open()) return Status::kOk;
  const Status status = CloseStoreFile(*post_office_, file_);
  if (status != Status::kFileStillLocked) post_office_ = nullptr;
  return status;
}

}  // namespace ko

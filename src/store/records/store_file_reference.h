// Keeps a store file open.
#pragma once

#include <utility>

#include "store/io/file_spec.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOfficeHandle;

// Owns one reference to an open store file, or none. It must not outlive its post-office handle.
class [[nodiscard]] StoreFileReference {
 public:
  // Opens any store file at its current generation; a user's mailbox without the password.
  static Result<StoreFileReference> Open(PostOfficeHandle& post_office, StoreFileId file);
  // A user's mailbox that is about to be locked for one change, and closed after it, at the
  // generation that its owner's directory record names.
  static Result<StoreFileReference> OpenForOneChange(PostOfficeHandle& post_office,
                                                     FileSpec mailbox);
  // Also refreshes it, for the handle may have had it open for long.
  static Result<StoreFileReference> OpenUpToDate(PostOfficeHandle& post_office, StoreFileId file);

  StoreFileReference() = default;
  // Takes over a reference that one of the open calls gave.
  StoreFileReference(PostOfficeHandle& post_office, StoreFileId file)
      : post_office_(&post_office), file_(file) {}
  StoreFileReference(StoreFileReference&& other) noexcept
      : post_office_(std::exchange(other.post_office_, nullptr)), file_(other.file_) {}
  StoreFileReference& operator=(StoreFileReference&& other) noexcept;
  ~StoreFileReference();

  bool is_open() const { return post_office_ != nullptr; }
  StoreFileId id() const { return file_; }

  // Drops the reference now, to learn how the close went. The last reference to a locked file stays
  // (33371); the destructor would abandon that lock.
  Status Close();
  // Leaves the file open, for a later `CloseStoreFile`.
  void Keep() { post_office_ = nullptr; }

 private:
  PostOfficeHandle* post_office_ = nullptr;
  StoreFileId file_;
};

}  // namespace ko

// The table of a handle's open store files, and the calls that put a file into it at its current
// generation and take it out again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/io/file_spec.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;

// Owns the files, one for each id, in the order of opening. A file keeps its address.
class OpenStoreFiles {
 public:
  OpenStoreFiles();
  ~OpenStoreFiles();

  StoreFile* Find(StoreFileId id) const;  // null when it is not open
  StoreFile& Add(std::unique_ptr<StoreFile> file);
  std::unique_ptr<StoreFile> Remove(StoreFile& file);

  bool empty() const { return files_.empty(); }
  auto begin() const { return files_.begin(); }
  auto end() const { return files_.end(); }

 private:
  std::vector<std::unique_ptr<StoreFile>> files_;
};

// Gives one more reference to the file if it is open. Otherwise opens the first generation, from
// that of `spec` on, that exists and is not superseded. The dictionary brings the handle the
// post-office key.
Result<StoreFile*> AttachStoreFile(PostOfficeHandle& post_office, FileSpec spec);

enum class Holding : uint8_t {
  kAsLongAsNeeded,
  // The file is about to be locked for one change, and closed after it (StoreFile says more).
  kForOneChange,
};

// The same for a mailbox, with the administrative copy of its key in place of a password.
Result<StoreFile*> OpenMailboxStoreFile(PostOfficeHandle& post_office, FileSpec spec,
                                        Holding holding = Holding::kAsLongAsNeeded);

// Drops one reference. The last closes and destroys the file, and abandons a lock still held.
Status DetachStoreFile(StoreFile& file);

// Answers 33331 when the file is not open. Takes no reference.
Result<StoreFile*> FindOpenStoreFile(const PostOfficeHandle& post_office, StoreFileId id);

// Drops every reference to every file, and answers as the last close did.
Status CloseAllStoreFiles(PostOfficeHandle& post_office);

// Owns one reference that a call above gave, and drops it at the end of the scope.
class AttachedFile {
 public:
  explicit AttachedFile(StoreFile& file) : file_(&file) {}
  AttachedFile(AttachedFile&& other) noexcept : file_(other.Keep()) {}
  AttachedFile& operator=(AttachedFile&&) = delete;
  ~AttachedFile();

  StoreFile& operator*() const { return *file_; }
  StoreFile* operator->() const { return file_; }

  // Drops the reference now, to learn how the close went.
  Status Detach();
  // Hands the reference to the caller.
  StoreFile* Keep();

 private:
  StoreFile* file_;
};

}  // namespace ko

// One store file as one handle has it open: the platform file of its current generation, its key,
// its lock, and what pages, records and indexes keep about it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/io/file_spec.h"
#include "store/io/io_handle.h"
#include "store/io/lock_bracket.h"
#include "store/pages/cipher.h"
#include "store/pages/file_pages.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class FileIndexes;
class PostOfficeHandle;

enum class OpenPurpose : uint8_t {
  kUsual,  // reading in a read-only session, otherwise reading and writing
  kWriting,
};

class StoreFile {
 public:
  // The file has one reference and is not open yet. See open_store_files.h for the usual way.
  StoreFile(PostOfficeHandle& post_office, FileSpec spec);
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;
  ~StoreFile();

  PostOfficeHandle& post_office() const { return post_office_; }
  StoreFileId id() const { return spec_.id; }
  FileSpec spec() const { return spec_; }
  uint8_t generation() const { return spec_.generation; }
  std::string path() const;

  // Closes the platform file if it is open, and opens that of `generation`. Nothing is read, and
  // nothing cached is forgotten. If the open fails the file stays closed, and its transfers fail.
  // A read-only session that opens the same file for writing keeps the open for reading aside,
  // and takes it up again when it asks for reading next.
  Status Open(uint8_t generation, OpenPurpose purpose);
  Status Close();
  bool is_open() const { return io_.file.is_open(); }
  IoHandle& io() { return io_; }

  // The key of the generation first opened, which all later ones share. Set right after the open.
  const CipherState& cipher() const { return cipher_; }
  void SetCipher(const CipherState& cipher) { cipher_ = cipher; }

  // A file held for one change only is opened for writing at once, also in a read-only session, and
  // not opened again for reading after the change, since it is closed next.
  bool held_for_one_change() const { return held_for_one_change_; }
  void set_held_for_one_change(bool held) { held_for_one_change_ = held; }

  int references() const { return references_; }
  void AddReference() { ++references_; }
  void DropReference() { --references_; }

  // The last release whose sync ran beside the caller: see StartFileLockRelease.
  struct ReleaseBeside {
    bool in_flight = false;
    Status outcome = Status::kOk;  // once it has finished
  };
  ReleaseBeside& release_beside() { return release_beside_; }

  LockBracket& bracket() { return bracket_; }
  const LockBracket& bracket() const { return bracket_; }
  bool is_locked() const { return bracket_.depth() > 0; }
  int lock_count() const { return bracket_.depth(); }

  FilePages& pages() { return pages_; }
  const FilePages& pages() const { return pages_; }
  FileIndexes& indexes() { return *indexes_; }

 private:
  PostOfficeHandle& post_office_;
  FileSpec spec_;
  IoHandle io_;
  IoHandle kept_for_reading_;  // open only while io_ is a read-only session's open for writing
  CipherState cipher_;
  int references_ = 1;
  bool held_for_one_change_ = false;
  LockBracket bracket_;
  ReleaseBeside release_beside_;
  FilePages pages_;
  std::unique_ptr<FileIndexes> indexes_;
};

// Closes the platform file and opens the same generation again.
inline Status ReopenStoreFile(StoreFile& file, OpenPurpose purpose) {
  return file.Open(file.generation(), purpose);
}

}  // namespace ko

#include "store/io/store_file.h"

#include <utility>

#include "store/indexes/file_indexes.h"
#include "store/io/file_events.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

OpenMode StoreFileOpenMode(const PostOfficeModeFlags& mode, OpenPurpose purpose,
                           bool held_for_one_change) {
  const bool writes = purpose == OpenPurpose::kWriting || !mode.read_only || held_for_one_change;
  return {writes ? FileAccess::kReadWrite : FileAccess::kRead,
          mode.exclusive ? FileSharing::kNone : FileSharing::kAll};
}

}  // namespace

StoreFile::StoreFile(PostOfficeHandle& post_office, FileSpec spec)
    : post_office_(post_office), spec_(spec), indexes_(std::make_unique<FileIndexes>(*this)) {
  if (spec_.generation >= GenerationCount(spec_.id)) spec_.generation = 0;
}

StoreFile::~StoreFile() { OnLastClose(*this); }

std::string StoreFile::path() const { return BuildStoreFileName(post_office_.directory(), spec_); }

Status StoreFile::Open(uint8_t generation, OpenPurpose purpose) {
  const OpenMode mode = StoreFileOpenMode(post_office_.mode(), purpose, held_for_one_change_);
  const bool same_file = is_open() && generation == spec_.generation;
  // An exclusive open would shut out the second one.
  const bool may_keep = same_file && mode.sharing == FileSharing::kAll;
  if (may_keep && !mode.writes() && kept_for_reading_.file.IsSameFileAs(io_.file)) {
    const Status closed = IoCloseFile(io_);
    io_ = std::exchange(kept_for_reading_, {});
    return closed;
  }
  Status closed = Status::kOk;
  if (may_keep && mode.writes() && !io_.file.mode().writes()) {
    closed = IoCloseFile(kept_for_reading_);
    kept_for_reading_ = std::exchange(io_, {});
  } else {
    closed = Close();
  }
  spec_.generation = generation;
  Result<IoHandle> opened = kept_for_reading_.file.is_open()
                                ? IoOpenFileBeside(kept_for_reading_, path(), mode, this)
                                : IoOpenFile(path(), mode, this);
  if (!opened.ok()) {
    IgnoreFailure(IoCloseFile(kept_for_reading_));  // a failed open leaves the file closed
    return opened.status();
  }
  io_ = std::move(*opened);
  return closed;
}

// The open for writing first, whose mark that the file is open the other may hold.
Status StoreFile::Close() {
  const Status writing = IoCloseFile(io_);
  return FirstFailure(writing, IoCloseFile(kept_for_reading_));
}

}  // namespace ko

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
  Status closed = IoCloseFile(kept_for_reading_);
  if (may_keep && mode.writes() && !io_.file.mode().writes()) {
    kept_for_reading_ = std::exchange(io_, {});
  } else {
    closed = FirstFailure(closed, IoCloseFile(io_));
  }
  spec_.generation = generation;
  Result<IoHandle> opened = IoOpenFile(path(), mode, this);
  if (!opened.ok()) {
    IgnoreFailure(IoCloseFile(kept_for_reading_));  // a failed open leaves the file closed
    return opened.status();
  }
  io_ = std::move(*opened);
  return closed;
}

Status StoreFile::Close() {
  const Status kept = IoCloseFile(kept_for_reading_);
  return FirstFailure(IoCloseFile(io_), kept);
}

}  // namespace ko

#include "store/io/store_file.h"

#include <utility>

#include "store/indexes/file_indexes.h"
#include "store/io/file_events.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

OpenMode StoreFileOpenMode(const PostOfficeModeFlags& mode, OpenPurpose purpose) {
  const bool writes = purpose == OpenPurpose::kWriting || !mode.read_only;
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
  const Status closed = IoCloseFile(io_);
  spec_.generation = generation;
  KO_ASSIGN_OR_RETURN(io_,
                      IoOpenFile(path(), StoreFileOpenMode(post_office_.mode(), purpose), this));
  return closed;
}

}  // namespace ko

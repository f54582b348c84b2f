#include "core/streams/open_file_table.h"

#include <utility>

#include "platform/path.h"

namespace ko {

OpenFileTable::Share OpenFileTable::FindSameFile(std::string_view path, OpenMode mode) const {
  for (const auto& entry : buckets_) {
    Share bucket = entry.lock();
    if (bucket && bucket->file.mode() == mode && IsSamePath(bucket->path, path)) return bucket;
  }
  return nullptr;
}

PlatformResult<OpenFileTable::Share> OpenFileTable::ShareOpen(std::string_view path,
                                                              OpenMode mode) {
  if (Share bucket = FindSameFile(path, mode)) return bucket;
  KO_ASSIGN_OR_RETURN(File file, qFileOpen(path, mode));
  return Register(path, std::move(file));
}

OpenFileTable::Share OpenFileTable::Register(std::string_view path, File file) {
  std::erase_if(buckets_, [](const auto& entry) { return entry.expired(); });
  auto bucket =
      std::make_shared<FileBucketList>(FileBucketList{std::string(path), std::move(file)});
  buckets_.insert(buckets_.begin(), bucket);
  return bucket;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the share is consumed.
PlatformStatus OpenFileTable::Release(Share share) {
  return share.use_count() == 1 ? share->file.qFileClose() : PlatformStatus::kOk;
}

}  // namespace ko

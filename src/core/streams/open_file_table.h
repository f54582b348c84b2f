// Lets the streams of one session that open the same file in the same mode share one open of it,
// and with it one position.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/values/arrays.h"
#include "platform/file.h"

namespace ko {

// One open file. The streams that use it own it together.
struct FileBucketList {
  std::string path;
  File file;
};

class OpenFileTable {
 public:
  using Share = std::shared_ptr<FileBucketList>;

  // The newest open of that path in that mode, or null.
  Share FindSameFile(std::string_view path, OpenMode mode) const;

  // Joins such an open, or else opens the file and registers it.
  PlatformResult<Share> ShareOpen(std::string_view path, OpenMode mode);

  // Starts a bucket of its own for a file that was just opened or created.
  Share Register(std::string_view path, File file);

  // Gives up a share, which may be null. The last one closes the file, and answers how that went.
  static PlatformStatus Release(Share share);

 private:
  CollectionBase<std::weak_ptr<FileBucketList>> buckets_;  // the newest first
};

}  // namespace ko

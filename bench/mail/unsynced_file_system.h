// While one of these lives, the files that the engine opens are never synced.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "support/layered_file_system.h"

namespace ko::bench {

class UnsyncedFileSystem final : public test::LayeredFileSystem {
 private:
  class UnsyncedFile final : public LayeredFile {
   public:
    using LayeredFile::LayeredFile;
    PlatformStatus Sync() override { return PlatformStatus::kOk; }
  };

  std::unique_ptr<SystemFile> Wrap(std::unique_ptr<SystemFile> file) override {
    return std::make_unique<UnsyncedFile>(std::move(file));
  }
};

}  // namespace ko::bench

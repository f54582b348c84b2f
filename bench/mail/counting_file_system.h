// While one of these lives, it counts the calls that reach the file system through the files that
// the engine opens meanwhile. So make it before the session whose calls it is to count.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/layered_file_system.h"

namespace ko::bench {

// The values index both FileCallCounts and kFileCallNames. A new kind needs a name at the same
// place there and a higher kFileCallKinds.
enum class FileCallKind : uint8_t { kOpen, kClose, kRead, kWrite, kLock, kSync, kStat, kOther };
inline constexpr size_t kFileCallKinds = 8;
inline constexpr std::array<const char*, kFileCallKinds> kFileCallNames = {
    "open", "close", "read", "write", "lock", "sync", "stat", "other"};

// Starts at zero for every kind. The index operators take a kind, while code that goes through all
// the kinds uses the array itself.
struct FileCallCounts {
  std::array<uint64_t, kFileCallKinds> of{};

  uint64_t& operator[](FileCallKind kind) { return of[static_cast<size_t>(kind)]; }
  uint64_t operator[](FileCallKind kind) const { return of[static_cast<size_t>(kind)]; }
  uint64_t Total() const {
    uint64_t total = 0;
    for (const uint64_t count : of) total += count;
    return total;
  }
};

// Counts one call of that kind, and passes its answer on.
template <typename Answer>
Answer Counted(FileCallCounts& counts, FileCallKind kind, Answer answer) {
  // The call has been made by the time its answer arrives here as an argument, and the answer is
  // not looked at, so failed calls count like successful ones.
  ++counts[kind];
  return answer;
}

class CountingFileSystem final : public test::LayeredFileSystem {
 public:
  const FileCallCounts& counts() const { return *counts_; }
  // Zeroes the shared counts in place instead of making new ones, so files that are already open
  // go on counting into the same object.
  void Reset() { *counts_ = {}; }

  PlatformResult<std::unique_ptr<SystemFile>> Open(const std::string& path,
                                                   const OpenRequest& request) override {
    // Naming the base class keeps the call from coming back to this override.
    return Counted(*counts_, FileCallKind::kOpen, LayeredFileSystem::Open(path, request));
  }
  PlatformResult<FileFacts> Inspect(const std::string& path) override {
    return Counted(*counts_, FileCallKind::kStat, LayeredFileSystem::Inspect(path));
  }
  PlatformStatus MakeWritable(const std::string& path) override {
    return Counted(*counts_, FileCallKind::kOther, LayeredFileSystem::MakeWritable(path));
  }
  PlatformStatus Remove(const std::string& path) override {
    return Counted(*counts_, FileCallKind::kOther, LayeredFileSystem::Remove(path));
  }
  PlatformStatus MakeDirectory(const std::string& path, Audience audience) override {
    return Counted(*counts_, FileCallKind::kOther,
                   LayeredFileSystem::MakeDirectory(path, audience));
  }
  PlatformStatus DeleteDirectory(const std::string& path) override {
    return Counted(*counts_, FileCallKind::kOther, LayeredFileSystem::DeleteDirectory(path));
  }
  PlatformResult<std::vector<std::string>> ListDirectory(const std::string& path) override {
    return Counted(*counts_, FileCallKind::kOther, LayeredFileSystem::ListDirectory(path));
  }
  PlatformResult<uint64_t> FreeSpace(const std::string& path) override {
    // Free space, the facts about a path and the size of an open file all go under stat, as
    // questions that change nothing.
    return Counted(*counts_, FileCallKind::kStat, LayeredFileSystem::FreeSpace(path));
  }

 private:
  using Counts = std::shared_ptr<FileCallCounts>;  // shared with the files, which may live longer

  class CountingFile final : public LayeredFile {
   public:
    // The counts are taken by value and moved in, so each file owns a share of them and may still
    // count after the file system is gone.
    CountingFile(std::unique_ptr<SystemFile> below, Counts counts)
        : LayeredFile(std::move(below)), counts_(std::move(counts)) {}

    PlatformResult<size_t> Read(uint64_t offset, MutableByteView buffer) override {
      return Counted(*counts_, FileCallKind::kRead, LayeredFile::Read(offset, buffer));
    }
    PlatformResult<size_t> Write(uint64_t offset, ByteView data) override {
      return Counted(*counts_, FileCallKind::kWrite, LayeredFile::Write(offset, data));
    }
    PlatformResult<uint64_t> Size() override {
      return Counted(*counts_, FileCallKind::kStat, LayeredFile::Size());
    }
    PlatformStatus Resize(uint64_t size) override {
      // Resizing has no kind of its own and falls under other, together with the calls that make
      // or remove names.
      return Counted(*counts_, FileCallKind::kOther, LayeredFile::Resize(size));
    }
    PlatformStatus Sync() override {
      return Counted(*counts_, FileCallKind::kSync, LayeredFile::Sync());
    }
    PlatformStatus TryLock(uint64_t offset, uint64_t length, LockKind kind) override {
      // An attempt that is refused counts too, so waiting for a lock by trying again shows up as
      // more lock calls.
      return Counted(*counts_, FileCallKind::kLock, LayeredFile::TryLock(offset, length, kind));
    }
    PlatformStatus Unlock(uint64_t offset, uint64_t length) override {
      // Releases count as lock calls, so one lock taken and released makes two.
      return Counted(*counts_, FileCallKind::kLock, LayeredFile::Unlock(offset, length));
    }
    PlatformStatus Close() override {
      return Counted(*counts_, FileCallKind::kClose, LayeredFile::Close());
    }

   private:
    Counts counts_;
  };

  std::unique_ptr<SystemFile> Wrap(std::unique_ptr<SystemFile> file) override {
    // Puts the counting layer around the given file and takes over its ownership.
    return std::make_unique<CountingFile>(std::move(file), counts_);
  }

  // Made with the file system and never replaced, so there is an object to count into from the
  // first call on.
  Counts counts_ = std::make_shared<FileCallCounts>();
};

}  // namespace ko::bench

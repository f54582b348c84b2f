// The real file system with faults on order, and a log of all that was asked of it.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace ko::test {

enum class FileOperation : uint8_t {
  kOpen,  // also creating; the locks that hold the open mode are no operations of their own
  kRead,
  kWrite,
  kResize,
  kSync,
  kLock,
  kUnlock,
  kClose,
  kInspect,  // existence, size, time or free space
  kRemove,
  kOther,  // making a directory, or making a file writable
};

struct FileCall {
  FileOperation operation;
  std::string name;  // the last name of the path
  uint64_t offset = 0;
  uint64_t size = 0;
};

enum class FaultEffect : uint8_t {
  kFail,           // answers 773 and does nothing; a file is closed all the same
  kShortTransfer,  // a read or write moves only the first half of its bytes
  kFullDisk,       // a write stops at the file's present end, and a close answers 779
  kGarble,         // a read or write succeeds, with its last byte flipped
  kKill,           // the process dies before the operation; use it in a ChildProcess
};

inline constexpr int kLasting = std::numeric_limits<int>::max();

// {.operation = FileOperation::kWrite, .file = "qvpomi", .at = 3, .times = kLasting} fails every
// write to the message index from the third on.
struct Fault {
  std::optional<FileOperation> operation;  // none: every one that the effect applies to
  std::string file;                        // a part of the file's name; empty: every file
  int at = 1;                              // the first matching operation to strike, from 1
  int times = 1;                           // how many in a row
  FaultEffect effect = FaultEffect::kFail;
};

// The engine's file system for as long as it lives. It sees only files that are opened meanwhile,
// so make it first and inject faults later.
class FaultyFileSystem final : public FileSystem {
 public:
  FaultyFileSystem();
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;
  ~FaultyFileSystem() override;

  // Adds a fault, whose matching operations are counted from now.
  void Inject(Fault fault);

  // Takes all faults away, and clears the log and the count of strikes.
  void Reset();

  // How often a fault struck. A sweep over `at` is complete when this stays 0.
  int strikes() const;

  const std::vector<FileCall>& calls() const;
  int Count(std::optional<FileOperation> operation = {}, const std::string& file = {}) const;

  // Runs before every operation, so that a test can act between two of them. The operations of
  // `action` itself are neither logged nor struck.
  void BeforeEachCall(std::function<void(const FileCall&)> action);

  PlatformResult<std::unique_ptr<SystemFile>> Open(const std::string& path,
                                                   const OpenRequest& request) override;
  PlatformResult<FileFacts> Inspect(const std::string& path) override;
  PlatformStatus MakeWritable(const std::string& path) override;
  PlatformStatus Remove(const std::string& path) override;
  PlatformStatus MakeDirectory(const std::string& path, Audience audience) override;
  PlatformStatus DeleteDirectory(const std::string& path) override;
  PlatformResult<std::vector<std::string>> ListDirectory(const std::string& path) override;
  PlatformResult<uint64_t> FreeSpace(const std::string& path) override;

 private:
  struct Plan;
  class FaultyFile;

  PlatformStatus Admit(FileOperation operation, const std::string& path);

  std::shared_ptr<Plan> plan_;  // shared with the open files, which may live longer
  FileSystem& real_;
};

}  // namespace ko::test

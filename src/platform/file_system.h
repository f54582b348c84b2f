// The seam between the file calls and the operating system. Each method is one request to the
// system; open modes, positions, lock waits and flush tracking are built above it, the same for
// every system. The engine uses platform/file.h and platform/file_names.h, never this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/open_mode.h"
#include "platform/platform_status.h"

namespace ko {

// Open modes are held as locks on two bytes from here on, beyond any data.
inline constexpr uint64_t kOpenMarkersOffset = 0x100000000;

enum class LockKind : uint8_t { kShared, kExclusive };

// Tells one file from another, whatever path led to it: two opens of one file have the same.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t number = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// One open file. Its locks belong to it, not to the process, and end when it is destroyed.
class SystemFile {
 public:
  virtual ~SystemFile() = default;

  virtual bool IsWritable() const = 0;
  // None where the system cannot tell.
  virtual std::optional<FileIdentity> Identity() const = 0;

  // A short count means the end of the file, or a full disk.
  virtual PlatformResult<size_t> Read(uint64_t offset, MutableByteView buffer) = 0;
  virtual PlatformResult<size_t> Write(uint64_t offset, ByteView data) = 0;

  virtual PlatformResult<uint64_t> Size() = 0;
  virtual PlatformStatus Resize(uint64_t size) = 0;
  virtual PlatformStatus Sync() = 0;

  // Never waits. An exclusive lock needs a writable file.
  virtual PlatformStatus TryLock(uint64_t offset, uint64_t length, LockKind kind) = 0;
  virtual PlatformStatus Unlock(uint64_t offset, uint64_t length) = 0;

  // No other call may follow.
  virtual PlatformStatus Close() = 0;

  // Whether Sync and Unlock may run on another thread while the caller goes on, as the system's
  // own calls may. A layer over them with state of its own keeps them on the caller's.
  virtual bool MayRunBeside() const { return false; }
};

struct OpenRequest {
  // A file can always be read.
  enum class Writing : uint8_t { kNo, kIfAllowed, kYes };
  enum class Creation : uint8_t { kNever, kIfMissing, kAlways };

  Writing writing = Writing::kNo;
  Creation creation = Creation::kNever;
  Audience audience = Audience::kEveryone;
  Links links = Links::kFollow;
};

struct FileFacts {
  uint64_t size = 0;
  TimeValue changed;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens regular files only, and never empties one.
  virtual PlatformResult<std::unique_ptr<SystemFile>> Open(const std::string& path,
                                                           const OpenRequest& request) = 0;
  virtual PlatformResult<FileFacts> Inspect(const std::string& path) = 0;
  virtual PlatformStatus MakeWritable(const std::string& path) = 0;

  // Works on a file that this process has open.
  virtual PlatformStatus Remove(const std::string& path) = 0;

  virtual PlatformStatus MakeDirectory(const std::string& path, Audience audience) = 0;
  virtual PlatformStatus DeleteDirectory(const std::string& path) = 0;
  // The names of what the directory holds, without "." and "..", in no particular order.
  virtual PlatformResult<std::vector<std::string>> ListDirectory(const std::string& path) = 0;
  virtual PlatformResult<uint64_t> FreeSpace(const std::string& path) = 0;
};

// The operating system's own.
FileSystem& NativeFileSystem();

// The one that the file calls use: the native one, until it is replaced.
FileSystem& CurrentFileSystem();

// Answers the one that was in use. Files that are open stay with the one that opened them.
FileSystem& ReplaceFileSystem(FileSystem& replacement);

}  // namespace ko

// Open files: transfers, flushing and byte-range locks. Calls that take only a path are in
// platform/file_names.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/bytes.h"
#include "platform/open_mode.h"
#include "platform/platform_status.h"
#include "platform/sync_workers.h"

namespace ko {

class SystemFile;

enum class SeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// Sizes and positions have 32 bits. No byte is written beyond this offset, and asking for the size
// of a longer file fails.
inline constexpr uint32_t kMaxFileSize = 0xFFFFFFFF;

// Owns one open file. Destroying it closes the file and frees its locks. Every call on a File that
// is not open fails, and so does a transfer that the open mode lacks.
class File {
 public:
  File();
  File(std::unique_ptr<SystemFile> system_file, OpenMode mode);
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  // Waits for a flush that runs beside.
  ~File();

  bool is_open() const { return system_file_ != nullptr; }
  OpenMode mode() const { return mode_; }
  // False where the system cannot tell.
  bool IsSameFileAs(const File& other) const;

  // The file is closed afterwards, whatever the answer.
  PlatformStatus qFileClose();

  // Transfers answer the number of bytes moved. Fewer than asked means the end of the file for a
  // read, and a full disk for a write. These two leave the position alone.
  PlatformResult<size_t> qFileReadAt(uint64_t offset, MutableByteView buffer);
  PlatformResult<size_t> qFileWriteAt(uint64_t offset, ByteView data);

  // These two transfer at the position, and advance it.
  PlatformResult<size_t> qFileRead(MutableByteView buffer);
  PlatformResult<size_t> qFileWrite(ByteView data);

  // Answers the new position, which may lie past the end but not before the start.
  PlatformResult<uint32_t> qFileSeek(int64_t offset, SeekOrigin origin);
  uint32_t qFileGetPosition() const { return position_; }
  PlatformResult<bool> qFileIsEof();

  PlatformResult<uint32_t> qFileGetSize();
  PlatformStatus qFileSetSize(uint32_t size);

  // Puts what was written since the last flush on the disk; free when there is nothing. After one
  // failure every later flush fails too, because the system may have dropped the data.
  PlatformStatus qFileFlush();

  // An exclusive lock against every other open of the file, also in this process. It hinders no
  // transfer. A range that is taken answers 770: at once, or after a short wait between
  // qFilePrepLock and qFileTermLock. A file in kOpenSharedRead cannot be locked.
  PlatformStatus qFileLock(uint32_t offset, uint32_t length);
  PlatformStatus qFileUnlock(uint32_t offset, uint32_t length);

  // A flush, and after it the unlock of a range if the flush succeeded, on one of `workers` while
  // the caller goes on, where the system allows it, and otherwise at once. Every other call on the
  // file waits for the two first.
  void qFileStartFlushAndUnlock(SyncWorkers& workers, uint32_t offset, uint32_t length);
  // Waits for the two that the last start began, and answers them; once.
  SyncedAndUnlocked qFileFinishFlushAndUnlock();

 private:
  void KeepOutcome(const SyncedAndUnlocked& outcome);
  void Settle();

  friend PlatformResult<File> qFileOpenBeside(const File& reader, std::string_view path,
                                              OpenMode mode);

  std::unique_ptr<SystemFile> system_file_;
  OpenMode mode_;
  uint32_t position_ = 0;
  bool needs_flush_ = false;
  PlatformStatus flush_failure_ = PlatformStatus::kOk;
  std::future<SyncedAndUnlocked> beside_;     // a flush and unlock that a worker runs
  std::optional<SyncedAndUnlocked> settled_;  // their answer, until it is asked for
};

// Opens a regular file. Never waits: a conflict with another open answers 769.
PlatformResult<File> qFileOpen(std::string_view path, OpenMode mode, Links links = Links::kFollow);

// Opens the file that `reader` has open once more, for writing and shared with all as a rule. The
// reader's mark that the file is open stands for this open too, where both are of one file; so this
// one must be closed first.
PlatformResult<File> qFileOpenBeside(const File& reader, std::string_view path, OpenMode mode);

// Opens an empty file. An existing one is emptied only once no other open forbids this one.
PlatformResult<File> qFileCreate(std::string_view path, OpenMode mode, CreateOptions options = {});

// Between these two calls, each qFileLock of this thread retries a range that is taken for about a
// second, unless `seconds` allows no wait at all.
void qFilePrepLock(uint32_t seconds);
void qFileTermLock();

}  // namespace ko

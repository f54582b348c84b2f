#include "platform/file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace ko {
namespace {

// Every open locks the first marker, and every open but a plain shared reader's the second too;
// when both locks are shared, one lock takes both.
constexpr uint64_t kOpenMarker = kOpenMarkersOffset;
constexpr uint64_t kWriterMarker = kOpenMarkersOffset + 1;

// Most locks are held for a millisecond or two, so the first pauses are as short as they can be.
constexpr uint32_t kFirstLockPauseMs = 1;
constexpr uint32_t kLongestLockPauseMs = 16;

thread_local int64_t lock_patience_ms = 0;

// An open that shares the file with all, beside another open of the same file whose mark that the
// file is open stands for both, marks only that it writes.
enum class OpenMark : uint8_t { kMark, kMarkedBeside };

PlatformStatus LockMarkers(SystemFile& file, OpenMode mode, OpenMark open_mark) {
  if (mode == kOpenSharedRead || !file.IsWritable()) {
    return file.TryLock(kOpenMarker, 1, LockKind::kShared);
  }
  if (mode.sharing == FileSharing::kNone) return file.TryLock(kOpenMarker, 1, LockKind::kExclusive);

  const bool marks_open = open_mark == OpenMark::kMark || mode.sharing != FileSharing::kAll;
  const bool sole_writer = mode.sharing == FileSharing::kReaders;
  static_assert(kWriterMarker == kOpenMarker + 1, "the markers adjoin");
  if (marks_open && !sole_writer) return file.TryLock(kOpenMarker, 2, LockKind::kShared);
  if (marks_open) KO_RETURN_IF_ERROR(file.TryLock(kOpenMarker, 1, LockKind::kShared));
  return file.TryLock(kWriterMarker, 1, sole_writer ? LockKind::kExclusive : LockKind::kShared);
}

PlatformResult<std::unique_ptr<SystemFile>> OpenInMode(std::string_view path, OpenMode mode,
                                                       const OpenRequest& request,
                                                       OpenMark open_mark = OpenMark::kMark) {
  KO_ASSIGN_OR_RETURN(auto file, CurrentFileSystem().Open(std::string(path), request));
  const PlatformStatus marked = LockMarkers(*file, mode, open_mark);
  if (marked == PlatformStatus::kRangeLocked) return PlatformStatus::kSharingViolation;
  KO_RETURN_IF_ERROR(marked);
  return file;
}

// A reader that keeps others out needs to write only because exclusive locks do.
OpenRequest::Writing WritingNeededBy(OpenMode mode) {
  if (mode.writes()) return OpenRequest::Writing::kYes;
  return mode == kOpenSharedRead ? OpenRequest::Writing::kNo : OpenRequest::Writing::kIfAllowed;
}

// A transfer at an offset may reach every byte that 32 bits can name, as a store file's last page
// does. One at the position stops a byte earlier, so that the position still fits.
constexpr uint64_t kOffsetLimit = uint64_t{kMaxFileSize} + 1;

size_t RoomBelow(uint64_t limit, uint64_t offset, size_t wanted) {
  const uint64_t room = limit - std::min(offset, limit);
  return static_cast<size_t>(std::min<uint64_t>(room, wanted));
}

}  // namespace

PlatformResult<File> qFileOpen(std::string_view path, OpenMode mode, Links links) {
  const OpenRequest request{.writing = WritingNeededBy(mode), .links = links};
  KO_ASSIGN_OR_RETURN(auto file, OpenInMode(path, mode, request));
  return File(std::move(file), mode);
}

PlatformResult<File> qFileOpenBeside(const File& reader, std::string_view path, OpenMode mode) {
  const OpenRequest request{.writing = WritingNeededBy(mode)};
  KO_ASSIGN_OR_RETURN(auto file, OpenInMode(path, mode, request, OpenMark::kMarkedBeside));
  File opened(std::move(file), mode);
  // The path may lead to another file by now, which the reader's mark does not cover.
  if (mode.sharing == FileSharing::kAll && mode.writes() && !reader.IsSameFileAs(opened)) {
    const PlatformStatus marked = opened.system_file_->TryLock(kOpenMarker, 1, LockKind::kShared);
    if (marked == PlatformStatus::kRangeLocked) return PlatformStatus::kSharingViolation;
    KO_RETURN_IF_ERROR(marked);
  }
  return opened;
}

PlatformResult<File> qFileCreate(std::string_view path, OpenMode mode, CreateOptions options) {
  OpenRequest request{.writing = OpenRequest::Writing::kYes,
                      .creation = OpenRequest::Creation::kAlways,
                      .audience = options.audience};
  // Another process may have got in between creating and marking. Its data is not ours to wipe.
  // Most names are new, so a file that has to be emptied is looked for only when one is there.
  PlatformResult<std::unique_ptr<SystemFile>> created = OpenInMode(path, mode, request);
  if (created.ok() || options.if_exists == IfExists::kFail ||
      created.status() != PlatformStatus::kNameExists) {
    KO_RETURN_IF_ERROR(created.status());
    return File(*std::move(created), mode);
  }

  request.creation = OpenRequest::Creation::kIfMissing;
  KO_ASSIGN_OR_RETURN(auto file, OpenInMode(path, mode, request));
  KO_ASSIGN_OR_RETURN(const uint64_t old_size, file->Size());
  if (old_size != 0) KO_RETURN_IF_ERROR(file->Resize(0));
  return File(std::move(file), mode);
}

void qFilePrepLock(uint32_t seconds) {
  lock_patience_ms = seconds == 0 ? 0 : kMillisecondsPerSecond;
}

void qFileTermLock() { lock_patience_ms = 0; }

File::File() = default;
File::File(std::unique_ptr<SystemFile> system_file, OpenMode mode)
    : system_file_(std::move(system_file)), mode_(mode) {}
File::File(File&&) noexcept = default;

File& File::operator=(File&& other) noexcept {
  if (this == &other) return *this;
  Settle();  // before the system file that the worker holds goes
  system_file_ = std::move(other.system_file_);
  mode_ = other.mode_;
  position_ = other.position_;
  needs_flush_ = other.needs_flush_;
  flush_failure_ = other.flush_failure_;
  beside_ = std::move(other.beside_);
  settled_ = other.settled_;
  return *this;
}

File::~File() { Settle(); }

bool File::IsSameFileAs(const File& other) const {
  if (!is_open() || !other.is_open()) return false;
  const std::optional<FileIdentity> identity = system_file_->Identity();
  return identity && identity == other.system_file_->Identity();
}

PlatformStatus File::qFileClose() {
  Settle();
  if (!is_open()) return PlatformStatus::kFileFailure;
  return std::exchange(system_file_, nullptr)->Close();
}

PlatformResult<size_t> File::qFileReadAt(uint64_t offset, MutableByteView buffer) {
  Settle();
  if (!is_open() || !mode_.reads()) return PlatformStatus::kFileFailure;
  return system_file_->Read(offset, buffer.first(RoomBelow(kOffsetLimit, offset, buffer.size())));
}

PlatformResult<size_t> File::qFileWriteAt(uint64_t offset, ByteView data) {
  Settle();
  if (!is_open() || !mode_.writes()) return PlatformStatus::kFileFailure;
  needs_flush_ = true;
  return system_file_->Write(offset, data.first(RoomBelow(kOffsetLimit, offset, data.size())));
}

PlatformResult<size_t> File::qFileRead(MutableByteView buffer) {
  buffer = buffer.first(RoomBelow(kMaxFileSize, position_, buffer.size()));
  KO_ASSIGN_OR_RETURN(const size_t count, qFileReadAt(position_, buffer));
  position_ += static_cast<uint32_t>(count);
  return count;
}

PlatformResult<size_t> File::qFileWrite(ByteView data) {
  data = data.first(RoomBelow(kMaxFileSize, position_, data.size()));
  KO_ASSIGN_OR_RETURN(const size_t count, qFileWriteAt(position_, data));
  position_ += static_cast<uint32_t>(count);
  return count;
}

PlatformResult<uint32_t> File::qFileSeek(int64_t offset, SeekOrigin origin) {
  if (!is_open() || origin > SeekOrigin::kEnd) return PlatformStatus::kFileFailure;
  int64_t base = origin == SeekOrigin::kCurrent ? position_ : 0;
  if (origin == SeekOrigin::kEnd) {
    KO_ASSIGN_OR_RETURN(base, qFileGetSize());
  }
  if (offset < -base || offset > kMaxFileSize - base) return PlatformStatus::kFileFailure;
  position_ = static_cast<uint32_t>(base + offset);
  return position_;
}

PlatformResult<bool> File::qFileIsEof() {
  KO_ASSIGN_OR_RETURN(const uint32_t size, qFileGetSize());
  return position_ >= size;
}

PlatformResult<uint32_t> File::qFileGetSize() {
  Settle();
  if (!is_open()) return PlatformStatus::kFileFailure;
  KO_ASSIGN_OR_RETURN(const uint64_t size, system_file_->Size());
  if (size > kMaxFileSize) return PlatformStatus::kFileFailure;
  return static_cast<uint32_t>(size);
}

PlatformStatus File::qFileSetSize(uint32_t size) {
  Settle();
  if (!is_open() || !mode_.writes()) return PlatformStatus::kFileFailure;
  needs_flush_ = true;
  return system_file_->Resize(size);
}

PlatformStatus File::qFileFlush() {
  Settle();
  if (!is_open()) return PlatformStatus::kFileFailure;
  if (needs_flush_ && IsOk(flush_failure_)) {
    needs_flush_ = false;
    flush_failure_ = system_file_->Sync();
  }
  return flush_failure_;
}

PlatformStatus File::qFileLock(uint32_t offset, uint32_t length) {
  Settle();
  if (!is_open() || length == 0) return PlatformStatus::kFileFailure;
  const SteadyTime start = SteadyNow();
  for (uint32_t pause = kFirstLockPauseMs;; pause = std::min(pause + 1, kLongestLockPauseMs)) {
    const PlatformStatus status = system_file_->TryLock(offset, length, LockKind::kExclusive);
    if (status != PlatformStatus::kRangeLocked) return status;
    const int64_t patience_left = lock_patience_ms - MillisecondsSince(start);
    if (patience_left <= 0) return status;
    qvSleep(std::min(pause, static_cast<uint32_t>(patience_left)));
  }
}

PlatformStatus File::qFileUnlock(uint32_t offset, uint32_t length) {
  Settle();
  if (!is_open() || length == 0) return PlatformStatus::kFileFailure;
  return system_file_->Unlock(offset, length);
}

void File::qFileStartFlushAndUnlock(SyncWorkers& workers, uint32_t offset, uint32_t length) {
  Settle();
  settled_.reset();
  if (!is_open() || length == 0) {
    KeepOutcome({PlatformStatus::kFileFailure, PlatformStatus::kFileFailure});
    return;
  }
  if (!IsOk(flush_failure_)) {
    KeepOutcome({flush_failure_, flush_failure_});
    return;
  }
  const bool sync = std::exchange(needs_flush_, false);
  SystemFile* const file = system_file_.get();
  auto job = [file, sync, offset, length]() -> SyncedAndUnlocked {
    const PlatformStatus synced = sync ? file->Sync() : PlatformStatus::kOk;
    if (!IsOk(synced)) return {synced, synced};
    return {synced, file->Unlock(offset, length)};
  };
  if (sync && file->MayRunBeside()) {
    beside_ = workers.Run(std::move(job));
  } else {
    KeepOutcome(job());
  }
}

SyncedAndUnlocked File::qFileFinishFlushAndUnlock() {
  Settle();
  const std::optional<SyncedAndUnlocked> outcome = std::exchange(settled_, std::nullopt);
  return outcome.value_or(
      SyncedAndUnlocked{PlatformStatus::kFileFailure, PlatformStatus::kFileFailure});
}

// As with qFileFlush, a failed flush lasts.
void File::KeepOutcome(const SyncedAndUnlocked& outcome) {
  if (!IsOk(outcome.synced)) flush_failure_ = outcome.synced;
  settled_ = outcome;
}

void File::Settle() {
  if (beside_.valid()) KeepOutcome(beside_.get());
}

}  // namespace ko

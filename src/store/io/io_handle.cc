/*
 * Wraps the platform's file calls and books their traffic with the store file that owns the
 * handle. A handle without an owner, or whose post office keeps no statistics, does the same
 * transfers uncounted. Locking and unlocking share the handle's locked_at, from which the hold
 * time is worked out. The unlock that runs on a worker is counted when it is finished, not when it
 * is started.
 */
#include "store/io/io_handle.h"

#include <algorithm>
#include <utility>

#include "store/io/statistics.h"
#include "store/io/store_file.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

constexpr uint32_t kIoPauseMilliseconds = 200;
// The last failure is not followed by a pause, so 302 attempts have 301 pauses between them: 301 *
// 200 ms, a little over a minute.
constexpr int kUnlockAttempts = 302;

// Asked before reading the clock, which most transfers can then do without.
bool IsCounted(const IoHandle& io) {
  return io.owner != nullptr && io.owner->post_office().statistics() != nullptr;
}

void CountTraffic(const IoHandle& io, StatisticId id, uint64_t value = 1) {
  if (IsCounted(io) && value > 0) CountStatistic(io.owner->post_office(), id, value);
}

// Needs a handle for which IsCounted holds, since the owner is used unchecked; the same goes for
// CountWrite and CountUnlock. Message text counts bytes only, without a read time.
void CountRead(const IoHandle& io, size_t count, SteadyTime start) {
  if (io.owner->id().is_message_text()) {
    CountTraffic(io, StatisticId::kTextBytesRead, count);
    return;
  }
  CountTimeAndSquare(io.owner->post_office(), StatisticId::kReadTime, MillisecondsSince(start));
  CountTraffic(
      io, io.owner->is_locked() ? StatisticId::kBytesReadLocked : StatisticId::kBytesReadUnlocked,
      count);
}

void CountWrite(const IoHandle& io, size_t count) {
  const bool is_text = io.owner->id().is_message_text();
  CountTraffic(io, is_text ? StatisticId::kTextBytesWritten : StatisticId::kBytesWritten, count);
}

void CountUnlock(const IoHandle& io) {
  CountTraffic(io, StatisticId::kLocksAndUnlocks);
  CountTimeAndSquare(io.owner->post_office(), StatisticId::kLockHoldTime,
                     MillisecondsSince(io.locked_at));
}

// An open counts in the statistics of the store file that it is for.
IoHandle HandleOfOpened(File file, StoreFile* owner) {
  IoHandle io{.file = std::move(file), .owner = owner};
  CountTraffic(io, StatisticId::kOpensAndCloses);
  return io;
}

}  // namespace

Result<IoHandle> IoCreateFile(std::string_view path, OpenMode mode, CreateOptions options) {
  // The handle gets no owner, so nothing done through it is counted unless the caller sets one.
  IoHandle io;
  KO_ASSIGN_OR_RETURN(io.file, qFileCreate(path, mode, options));
  return io;
}

Result<IoHandle> IoOpenFile(std::string_view path, OpenMode mode, StoreFile* owner) {
  KO_ASSIGN_OR_RETURN(File file, qFileOpen(path, mode));
  return HandleOfOpened(std::move(file), owner);
}

Result<IoHandle> IoOpenFileBeside(const IoHandle& reader, std::string_view path, OpenMode mode,
                                  StoreFile* owner) {
  KO_ASSIGN_OR_RETURN(File file, qFileOpenBeside(reader.file, path, mode));
  return HandleOfOpened(std::move(file), owner);
}

Status IoCloseFile(IoHandle& io) {
  if (!io.file.is_open()) return Status::kOk;
  KO_RETURN_IF_ERROR(io.file.qFileClose());
  // The owner outlasts the closed file in the handle, so the close can still be counted. A second
  // call returns early and is not counted again.
  CountTraffic(io, StatisticId::kOpensAndCloses);
  return Status::kOk;
}

Result<size_t> IoRead(IoHandle& io, MutableByteView buffer, uint32_t offset) {
  const SteadyTime start = IsCounted(io) ? SteadyNow() : SteadyTime{};
  const PlatformResult<size_t> read = io.file.qFileReadAt(offset, buffer);
  // A failed read counts as 0 bytes, so the fill below clears the whole buffer; 100 bytes read
  // into 512 leave 412 to clear. This has to come before the return on failure, or callers would
  // find stale bytes.
  const size_t count = read.value_or(0);
  const MutableByteView unread = buffer.subspan(count);
  std::fill(unread.begin(), unread.end(), uint8_t{0});

  KO_RETURN_IF_ERROR(read.status());
  // A read at the end of the file brings no bytes, and neither it nor its time is counted.
  if (IsCounted(io) && count > 0) CountRead(io, count, start);
  return count;
}

Status IoWrite(IoHandle& io, ByteView data, uint32_t offset) {
  KO_ASSIGN_OR_RETURN(const size_t count, io.file.qFileWriteAt(offset, data));
  // The bytes of a short write are counted too, although the call then fails.
  if (IsCounted(io)) CountWrite(io, count);
  return count == data.size() ? Status::kOk : Status::kShortWrite;
}

Status IoFlush(IoHandle& io) { return ToStatus(io.file.qFileFlush()); }

void IoPause(IoHandle& io) {
  qvSleep(kIoPauseMilliseconds);
  IgnoreFailure(IoFlush(io));  // a failure lasts, so the flush that matters will meet it too
}

Status IoSeek(IoHandle& io, int64_t offset, SeekOrigin origin) {
  return ToStatus(io.file.qFileSeek(offset, origin).status());
}

Result<uint32_t> IoFileSize(IoHandle& io) {
  KO_ASSIGN_OR_RETURN(const uint32_t size, io.file.qFileGetSize());
  return size;
}

Status IoSetFileSize(IoHandle& io, uint32_t size) { return ToStatus(io.file.qFileSetSize(size)); }

Status IoLock(IoHandle& io, uint32_t offset, uint32_t length) {
  KO_RETURN_IF_ERROR(io.file.qFileLock(offset, length));
  // Set only once the lock is held, so a failed attempt leaves the start of the hold time alone. A
  // handle remembers one such moment, and a second lock overwrites it.
  io.locked_at = SteadyNow();
  CountTraffic(io, StatisticId::kLocksAndUnlocks);
  return Status::kOk;
}

Status IoUnlock(IoHandle& io, uint32_t offset, uint32_t length) {
  // Attempts are counted from 1, and the limit is tested before the pause, so the final failure is
  // answered at once.
  for (int attempt = 1; !IsOk(io.file.qFileUnlock(offset, length)); ++attempt) {
    if (attempt == kUnlockAttempts) return Status::kUnlockFailed;
    IoPause(io);
  }
  if (IsCounted(io)) CountUnlock(io);
  return Status::kOk;
}

void IoStartFlushAndUnlock(IoHandle& io, SyncWorkers& workers, uint32_t offset, uint32_t length) {
  io.file.qFileStartFlushAndUnlock(workers, offset, length);
}

SyncedAndUnlocked IoFinishFlushAndUnlock(IoHandle& io) {
  const SyncedAndUnlocked done = io.file.qFileFinishFlushAndUnlock();
  // If the flush or the unlock failed the lock was not given up here, so no hold time is booked.
  if (IsOk(done.unlocked) && IsCounted(io)) CountUnlock(io);
  return done;
}

}  // namespace ko

// The store's way to an open platform file. Beyond the platform's calls it makes a short write a
// failure, fills up a short read, persists in unlocking, and counts the traffic of store files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/open_mode.h"
#include "store/status.h"

namespace ko {

class StoreFile;

// Closes its file when it goes. Every call on a handle that is not open fails.
struct IoHandle {
  File file;
  // The store file in whose statistics the traffic counts; null for logs and the like.
  StoreFile* owner = nullptr;
  SteadyTime locked_at;
};

Result<IoHandle> IoCreateFile(std::string_view path, OpenMode mode, CreateOptions options = {});
Result<IoHandle> IoOpenFile(std::string_view path, OpenMode mode, StoreFile* owner = nullptr);
// As qFileOpenBeside: close it before `reader`.
Result<IoHandle> IoOpenFileBeside(const IoHandle& reader, std::string_view path, OpenMode mode,
                                  StoreFile* owner);
// The file is closed afterwards, whatever the answer. Closing it twice is harmless.
Status IoCloseFile(IoHandle& io);

// Answers how many bytes came from the file. The rest of the buffer is zeroed, also on a failure.
Result<size_t> IoRead(IoHandle& io, MutableByteView buffer, uint32_t offset);
// Answers 33293 when not all of `data` was written.
Status IoWrite(IoHandle& io, ByteView data, uint32_t offset);
Status IoFlush(IoHandle& io);
// The pause between two attempts: 200 ms and a flush.
void IoPause(IoHandle& io);

// Transfers name their own offset and do not depend on this position.
Status IoSeek(IoHandle& io, int64_t offset, SeekOrigin origin);
Result<uint32_t> IoFileSize(IoHandle& io);
Status IoSetFileSize(IoHandle& io, uint32_t size);

// One attempt, which may wait a little between IoPrepLock and IoTermLock.
Status IoLock(IoHandle& io, uint32_t offset, uint32_t length);
// Keeps trying for a minute, then answers 33301.
Status IoUnlock(IoHandle& io, uint32_t offset, uint32_t length);

// IoFlush, and after it one attempt to unlock if the flush succeeded, run beside the caller on one
// of `workers`. Nothing may use the handle until IoFinishFlushAndUnlock has waited for them.
void IoStartFlushAndUnlock(IoHandle& io, SyncWorkers& workers, uint32_t offset, uint32_t length);
SyncedAndUnlocked IoFinishFlushAndUnlock(IoHandle& io);

inline void IoPrepLock(uint32_t seconds) { qFilePrepLock(seconds); }
inline void IoTermLock() { qFileTermLock(); }

// Brackets one wait for a lock with IoPrepLock and IoTermLock.
class PatientLocking {
 public:
  explicit PatientLocking(uint32_t seconds) { IoPrepLock(seconds); }
  PatientLocking(const PatientLocking&) = delete;
  PatientLocking& operator=(const PatientLocking&) = delete;
  ~PatientLocking() { IoTermLock(); }
};

}  // namespace ko

#include "store/io/share_check.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/path.h"
#include "platform/random.h"
#include "store/io/io_handle.h"

namespace ko {
namespace {

constexpr std::string_view kShareTestFileName = "nftcheck";
constexpr int kShareTestPasses = 20;
constexpr uint32_t kShareTestSize = 512;
constexpr uint32_t kShareTestLockSeconds = 5;

Result<IoHandle> OpenShareTestFile(const std::string& path) {
  if (auto opened = IoOpenFile(path, kOpenSharedReadWrite); opened.ok()) return opened;
  // Created exclusively, so as not to empty it in the middle of another process's first test.
  auto created = IoCreateFile(path, kOpenSharedReadWrite, {.if_exists = IfExists::kFail});
  if (created.status() != Status::kNameExists) return created;
  return IoOpenFile(path, kOpenSharedReadWrite);
}

bool RandomBytesReadBack(IoHandle& io) {
  std::array<uint8_t, kShareTestSize> written{};
  FillRandom(written);
  if (!IsOk(IoWrite(io, written, 0)) || !IsOk(IoFlush(io))) return false;
  std::array<uint8_t, kShareTestSize> read{};
  return IoRead(io, read, 0).value_or(0) == read.size() && read == written;
}

Status RunShareTestPass(IoHandle& io) {
  const PatientLocking patience(kShareTestLockSeconds);
  if (const Status locked = IoLock(io, 0, kShareTestSize); locked != Status::kOk) {
    IoPause(io);
    return locked;
  }
  const bool same = RandomBytesReadBack(io);
  IgnoreFailure(IoUnlock(io, 0, kShareTestSize));  // at the latest, closing frees the lock
  return same ? Status::kOk : Status::kShareTestFailed;
}

}  // namespace

Status CheckNetworkFiles(std::string_view directory) {
  KO_ASSIGN_OR_RETURN(IoHandle io, OpenShareTestFile(JoinPath(directory, kShareTestFileName)));
  Status status = Status::kShareTestFailed;
  for (int pass = 0; pass < kShareTestPasses && status != Status::kOk; ++pass) {
    status = RunShareTestPass(io);
  }
  return status;
}

}  // namespace ko

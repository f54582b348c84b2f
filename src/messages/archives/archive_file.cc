#include "messages/archives/archive_file.h"

namespace ko {
namespace {

constexpr uint32_t kAppendLockSeconds = 1;

}  // namespace

ApiError ArchiveFile::OpenForReading() {
  PlatformStatus status = OpenShared(kOpenSharedRead);
  if (status == PlatformStatus::kFileNotFound) {
    // Another program may be quicker, and what it has written must stay. The next open tells.
    IgnoreFailure(qFileCreate(Path(), kOpenSharedReadWrite, {.if_exists = IfExists::kFail}));
    status = OpenShared(kOpenSharedRead);
  }
  return IsOk(status) ? ApiError::kOk : ApiError::kFailed;
}

ApiError ArchiveFile::OpenForAppending() {
  if (!IsOk(Open(kOpenSharedReadWrite))) return ApiError::kNotPermitted;
  qFilePrepLock(kAppendLockSeconds);
  const PlatformStatus status = file().qFileLock(kMaxSize, 1);
  qFileTermLock();
  return status == PlatformStatus::kRangeLocked ? ApiError::kLockTimeout
                                                : MapStatusToApiError(status);
}

}  // namespace ko

#include "core/session/session_temp_directory.h"

#include "core/values/hex_text.h"
#include "platform/file_names.h"
#include "platform/local_time.h"
#include "platform/path.h"
#include "platform/random.h"

namespace ko {
namespace {

constexpr uint32_t kTempDirectoryTries = 5;

// A stamp of the time in the high half, and chance in the low one.
ApiResult<uint32_t> DrawTempDirectoryNumber() {
  qvSleep(2);  // so that the sessions of one process get different stamps
  KO_ASSIGN_OR_RETURN(const DateTime now, qvGetDateTime(qvGetCurrentTime()));
  const int stamp = now.millisecond != 0 ? now.millisecond : now.minute * 60 + now.second;
  return static_cast<uint32_t>(stamp) << 16 | static_cast<uint16_t>(RandomU32());
}

}  // namespace

SessionTempDirectory::~SessionTempDirectory() {
  // Nobody is left to hear of a failure.
  if (!path_.empty()) IgnoreFailure(qFileRemoveDir(WithoutTrailingSeparator(path_)));
}

ApiError SessionTempDirectory::MakeTempDirectory() {
  KO_ASSIGN_OR_RETURN(uint32_t number, DrawTempDirectoryNumber());
  for (uint32_t attempt = 0; attempt < kTempDirectoryTries; ++attempt) {
    number += attempt;
    const std::string path = qFileGetTempDir() + NumberToHexText(number) + ".QVT";
    if (IsOk(qFileCreateDir(path, Audience::kOwnerOnly))) {
      path_ = WithTrailingSeparator(path);
      return ApiError::kOk;
    }
  }
  return ApiError::kFailed;
}

}  // namespace ko

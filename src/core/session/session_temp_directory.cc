#include "core/session/session_temp_directory.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/values/hex_text.h"
#include "platform/file_names.h"
#include "platform/local_time.h"
#include "platform/path.h"
#include "platform/random.h"

namespace ko {
namespace {

constexpr uint32_t kTempDirectoryTries = 5;
constexpr size_t kTempDirectoryNumberLength = 8;
constexpr std::string_view kTempDirectorySuffix = ".QVT";

// The file that a session holds open for its life. Until it has its mark, its session may still be
// making it.
constexpr std::string_view kOwnerFileName = "QVOWNER";
constexpr std::array<uint8_t, 1> kOwnerMark = {1};

// A stamp of the time in the high half, and chance in the low one.
ApiResult<uint32_t> DrawTempDirectoryNumber() {
  qvSleep(2);  // so that the sessions of one process get different stamps
  KO_ASSIGN_OR_RETURN(const DateTime now, qvGetDateTime(qvGetCurrentTime()));
  const int stamp = now.millisecond != 0 ? now.millisecond : now.minute * 60 + now.second;
  return static_cast<uint32_t>(stamp) << 16 | static_cast<uint16_t>(RandomU32());
}

bool IsTempDirectoryName(std::string_view name) {
  if (name.size() != kTempDirectoryNumberLength + kTempDirectorySuffix.size() ||
      !name.ends_with(kTempDirectorySuffix)) {
    return false;
  }
  return std::all_of(name.begin(), name.begin() + kTempDirectoryNumberLength,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string OwnerFilePath(std::string_view directory) {
  return JoinPath(directory, kOwnerFileName);
}

PlatformResult<File> HoldOwnerFile(std::string_view directory) {
  KO_ASSIGN_OR_RETURN(
      File owner, qFileCreate(OwnerFilePath(directory), kOpenExclusiveReadWrite,
                              {.if_exists = IfExists::kFail, .audience = Audience::kOwnerOnly}));
  KO_ASSIGN_OR_RETURN(const size_t written, owner.qFileWriteAt(0, kOwnerMark));
  if (written != kOwnerMark.size()) return PlatformStatus::kNoSpace;
  return owner;
}

// The owner's file, held, when it proves that its session has ended. A directory without one may
// belong to a session that is still making it, and is left alone.
std::optional<File> HoldFileOfEndedSession(std::string_view directory) {
  PlatformResult<File> owner =
      qFileOpen(OwnerFilePath(directory), kOpenExclusiveReadWrite, Links::kRefuse);
  if (!owner.ok()) return std::nullopt;
  std::array<uint8_t, kOwnerMark.size()> mark = {};
  const PlatformResult<size_t> read = owner->qFileReadAt(0, mark);
  if (!read.ok() || *read != mark.size() || mark != kOwnerMark) return std::nullopt;
  return std::move(*owner);
}

// What cannot go stays, and so does the directory then.
void RemoveTempDirectory(std::string_view directory, File owner) {
  if (const auto names = NamesInDirectory(directory); names.ok()) {
    for (const std::string& name : *names) {
      if (name != kOwnerFileName) IgnoreFailure(qFileRemove(JoinPath(directory, name)));
    }
  }
  IgnoreFailure(owner.qFileClose());
  IgnoreFailure(qFileRemove(OwnerFilePath(directory)));
  IgnoreFailure(qFileRemoveDir(directory));
}

// Their work files may hold message text in the clear.
void RemoveDirectoriesOfEndedSessions(const std::string& temp) {
  const PlatformResult<std::vector<std::string>> names =
      NamesInDirectory(WithoutTrailingSeparator(temp));
  if (!names.ok()) return;
  for (const std::string& name : *names) {
    if (!IsTempDirectoryName(name)) continue;
    const std::string directory = temp + name;
    if (std::optional<File> owner = HoldFileOfEndedSession(directory)) {
      RemoveTempDirectory(directory, std::move(*owner));
    }
  }
}

}  // namespace

SessionTempDirectory::~SessionTempDirectory() {
  if (path_.empty()) return;
  // Nobody is left to hear of a failure.
  IgnoreFailure(owner_file_.qFileClose());
  IgnoreFailure(qFileRemove(OwnerFilePath(path_)));
  IgnoreFailure(qFileRemoveDir(WithoutTrailingSeparator(path_)));
}

ApiError SessionTempDirectory::MakeTempDirectory() {
  const std::string temp = qFileGetTempDir();
  RemoveDirectoriesOfEndedSessions(temp);
  KO_ASSIGN_OR_RETURN(uint32_t number, DrawTempDirectoryNumber());
  for (uint32_t attempt = 0; attempt < kTempDirectoryTries; ++attempt) {
    number += attempt;
    const std::string path = temp + NumberToHexText(number) + std::string(kTempDirectorySuffix);
    if (!IsOk(qFileCreateDir(path, Audience::kOwnerOnly))) continue;
    PlatformResult<File> owner = HoldOwnerFile(path);
    if (!owner.ok()) {
      IgnoreFailure(qFileRemove(OwnerFilePath(path)));
      IgnoreFailure(qFileRemoveDir(path));
      continue;
    }
    owner_file_ = std::move(*owner);
    path_ = WithTrailingSeparator(path);
    return ApiError::kOk;
  }
  return ApiError::kFailed;
}

}  // namespace ko

// File calls that work on a path instead of an open file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/open_mode.h"
#include "platform/platform_status.h"

namespace ko {

// Whether a file or directory has this name. A missing one is no failure.
PlatformResult<bool> qFileIsExist(std::string_view path);

PlatformResult<uint32_t> qFileGetSize(std::string_view path);

// The time of the last change.
PlatformResult<TimeValue> qFileGetTime(std::string_view path);

enum class FileAttribute : uint8_t {
  kNormal = 1,  // changes nothing
  kWritable = 4,
};
PlatformStatus qFileSetAttribute(std::string_view path, FileAttribute attribute);

// Answers 769 for a file that is open anywhere.
PlatformStatus qFileRemove(std::string_view path);

// Answers 771 when the name exists, and 772 when the parent does not.
PlatformStatus qFileCreateDir(std::string_view path, Audience audience = Audience::kEveryone);

// The directory must be empty.
PlatformStatus qFileRemoveDir(std::string_view path);

// The names of the files and directories in it, sorted.
PlatformResult<std::vector<std::string>> NamesInDirectory(std::string_view path);

// The free bytes, at most 0xFFFFFFFF, of the disk that holds `path` or would hold it.
PlatformResult<uint32_t> qFileGetDiskFree(std::string_view path);

// TMP, else TEMP, else TMPDIR, else the system's default. It ends in a separator.
std::string qFileGetTempDir();

}  // namespace ko

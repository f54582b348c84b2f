/*
 * Passes calls on a path to CurrentFileSystem() at the moment they are made, so a replaced file
 * system takes effect at once and nothing is kept between calls. Only the temporary directory
 * comes from the environment instead. Removal goes through qFileOpen first, so that it respects
 * the open modes held by other opens.
 */
#include "platform/file_names.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/host.h"
#include "platform/path.h"

namespace ko {

PlatformResult<bool> qFileIsExist(std::string_view path) {
  const auto facts = CurrentFileSystem().Inspect(std::string(path));
  if (facts.status() == PlatformStatus::kFileNotFound) return false;
  KO_RETURN_IF_ERROR(facts);
  return true;
}

PlatformResult<uint32_t> qFileGetSize(std::string_view path) {
  KO_ASSIGN_OR_RETURN(const FileFacts facts, CurrentFileSystem().Inspect(std::string(path)));
  // A size that needs more than 32 bits is a failure, because the cast below would cut 0x100000000
  // to 0.
  if (facts.size > kMaxFileSize) return PlatformStatus::kFileFailure;
  return static_cast<uint32_t>(facts.size);
}

PlatformResult<TimeValue> qFileGetTime(std::string_view path) {
  KO_ASSIGN_OR_RETURN(const FileFacts facts, CurrentFileSystem().Inspect(std::string(path)));
  return facts.changed;
}

PlatformStatus qFileSetAttribute(std::string_view path, FileAttribute attribute) {
  if (attribute == FileAttribute::kNormal) return PlatformStatus::kOk;
  return CurrentFileSystem().MakeWritable(std::string(path));
}

PlatformStatus qFileRemove(std::string_view path) {
  // This exclusive open is what finds a conflict with another open. `held` has to live until
  // Remove has returned, or another open could slip in between.
  const PlatformResult<File> held = qFileOpen(path, kOpenExclusiveRead);
  KO_RETURN_IF_ERROR(held);
  return CurrentFileSystem().Remove(std::string(path));
}

PlatformStatus qFileCreateDir(std::string_view path, Audience audience) {
  return CurrentFileSystem().MakeDirectory(std::string(path), audience);
}

PlatformStatus qFileRemoveDir(std::string_view path) {
  return CurrentFileSystem().DeleteDirectory(std::string(path));
}

PlatformResult<std::vector<std::string>> NamesInDirectory(std::string_view path) {
  KO_ASSIGN_OR_RETURN(std::vector<std::string> names,
                      CurrentFileSystem().ListDirectory(std::string(path)));
  std::sort(names.begin(), names.end());
  return names;
}

PlatformResult<uint32_t> qFileGetDiskFree(std::string_view path) {
  std::string place = AbsolutePath(path);
  for (;;) {
    const PlatformResult<uint64_t> space = CurrentFileSystem().FreeSpace(place);
    if (space.ok()) return static_cast<uint32_t>(std::min<uint64_t>(*space, UINT32_MAX));

    // Climbs from a path that does not exist yet to the nearest parent that does. Only a missing
    // name moves the loop up. Where the parent is as long as the path itself nothing is left to
    // cut, and the last status is the answer.
    const size_t parent_length = DirectoryOf(WithoutTrailingSeparator(place)).size();
    if (space.status() != PlatformStatus::kFileNotFound || parent_length == place.size()) {
      return space.status();
    }
    place.resize(parent_length);
  }
}

std::string qFileGetTempDir() {
  for (const std::string_view variable : {"TMP", "TEMP", "TMPDIR"}) {
    if (const auto directory = EnvironmentValue(variable)) return WithTrailingSeparator(*directory);
  }
  return WithTrailingSeparator(DefaultTempDirectory());
}

}  // namespace ko

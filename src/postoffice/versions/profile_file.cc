#include "postoffice/versions/profile_file.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/host.h"
#include "store/io/io_handle.h"

namespace ko {
namespace {

constexpr size_t kMaxSectionName = 256;
constexpr size_t kMaxProfileValue = 256;
constexpr std::string_view kLineEnds = "\r\n";
constexpr std::string_view kProfileBlanks = " \t";
constexpr std::string_view kValueEnds = ">\xFF";

// Removes a line, and any empty ones after it, from the start of `text`.
std::string_view TakeProfileLine(std::string_view& text) {
  const std::string_view line = text.substr(0, text.find_first_of(kLineEnds));
  text.remove_prefix(std::min(text.find_first_not_of(kLineEnds, line.size()), text.size()));
  return line;
}

// All that follows the line in which the section starts.
std::string_view TextAfterSectionName(std::string_view text, std::string_view section) {
  for (size_t open = text.find('['); open != std::string_view::npos; open = text.find('[')) {
    text.remove_prefix(open + 1);
    const size_t close = text.substr(0, kMaxSectionName + 1).find_first_of("]\r\n");
    if (close == std::string_view::npos || text[close] != ']') continue;
    if (EqualsIgnoringAsciiCase(text.substr(0, close), section)) {
      TakeProfileLine(text);
      return text;
    }
  }
  return {};
}

std::string_view ValueInSection(std::string_view lines, std::string_view key) {
  while (!lines.empty()) {
    const std::string_view line = TakeProfileLine(lines);
    if (line.starts_with(';')) continue;
    const size_t equals = line.find('=');
    if (line.starts_with('[') || equals == std::string_view::npos) break;

    std::string_view name = line.substr(0, equals);
    name = name.substr(0, name.find_last_not_of(kProfileBlanks) + 1);
    if (!EqualsIgnoringAsciiCase(name, key)) continue;

    std::string_view value = line.substr(equals + 1);
    value.remove_prefix(std::min(value.find_first_not_of(kProfileBlanks), value.size()));
    return value.substr(0, std::min(value.find_first_of(kValueEnds), kMaxProfileValue));
  }
  return {};
}

std::string ExpandEnvironmentNames(std::string_view text) {
  std::string expanded;
  for (size_t open = text.find('%'); open != std::string_view::npos; open = text.find('%')) {
    const size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const std::string as_written(text.substr(open, close - open + 1));
    expanded += text.substr(0, open);
    expanded += name.empty() ? "%" : EnvironmentValue(AsciiUpper(name)).value_or(as_written);
    text.remove_prefix(close + 1);
  }
  return expanded.append(text);
}

}  // namespace

ProfileFile::ProfileFile(std::string_view text) : text_(UpToNul(text)) {}

std::string ProfileFile::ProfileGetString(std::string_view section, std::string_view key,
                                          std::string_view fallback, size_t max_length) const {
  std::string_view value = ValueInSection(TextAfterSectionName(text_, section), key);
  if (value.empty()) value = fallback;
  return ExpandEnvironmentNames(value.substr(0, max_length)).substr(0, max_length);
}

Result<ProfileFile> ProfileReadFile(std::string_view path) {
  KO_ASSIGN_OR_RETURN(IoHandle file, IoOpenFile(path, kOpenSharedRead));
  KO_ASSIGN_OR_RETURN(const uint32_t size, IoFileSize(file));
  if (size > ProfileFile::kMaxSize) return Status::kNoBuffer;
  std::string text(size, '\0');
  KO_RETURN_IF_ERROR(IoRead(file, AsMutableBytes(text), 0));
  KO_RETURN_IF_ERROR(IoCloseFile(file));
  return ProfileFile(text);
}

}  // namespace ko

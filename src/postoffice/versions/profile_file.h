// A text file of sections in brackets and key=value lines, as an administrator edits it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/status.h"

namespace ko {

class ProfileFile {
 public:
  static constexpr size_t kMaxSize = 65535;

  // The text ends at its first NUL.
  explicit ProfileFile(std::string_view text);

  // The value of a key, or `fallback` when it is missing or empty. Section and key match in any
  // case. Each %NAME% of the result is replaced from the environment, and it is cut to
  // `max_length`.
  std::string ProfileGetString(std::string_view section, std::string_view key,
                               std::string_view fallback, size_t max_length) const;

 private:
  std::string text_;
};

// Answers 33402 for a file above ProfileFile::kMaxSize.
Result<ProfileFile> ProfileReadFile(std::string_view path);

}  // namespace ko

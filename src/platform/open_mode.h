// How a file is opened: what this open may do, and what it lets other opens do meanwhile.
#pragma once

#include <cstdint>
#include <optional>

namespace ko {

enum class FileAccess : uint8_t { kRead = 1, kWrite = 2, kReadWrite = 4 };

enum class FileSharing : uint8_t {
  kNone = 0,        // nobody else may have the file open
  kReaders = 0x20,  // others may open it only in kOpenSharedRead
  kAll = 0x40,      // others may open it in any mode that lets this one be
};

// Two opens that do not tolerate each other conflict, whichever came first and also within one
// process.
struct OpenMode {
  FileAccess access = FileAccess::kRead;
  FileSharing sharing = FileSharing::kNone;

  constexpr bool reads() const { return access != FileAccess::kWrite; }
  constexpr bool writes() const { return access != FileAccess::kRead; }
  friend constexpr bool operator==(OpenMode, OpenMode) = default;
};

inline constexpr OpenMode kOpenExclusiveRead{FileAccess::kRead, FileSharing::kNone};
inline constexpr OpenMode kOpenExclusiveReadWrite{FileAccess::kReadWrite, FileSharing::kNone};
inline constexpr OpenMode kOpenSoleWriter{FileAccess::kReadWrite, FileSharing::kReaders};
inline constexpr OpenMode kOpenSharedRead{FileAccess::kRead, FileSharing::kAll};
inline constexpr OpenMode kOpenSharedWrite{FileAccess::kWrite, FileSharing::kAll};
inline constexpr OpenMode kOpenSharedReadWrite{FileAccess::kReadWrite, FileSharing::kAll};

// The mode whose access and sharing values add up to `bits`, if there is one.
std::optional<OpenMode> OpenModeFromBits(uint32_t bits);

// What creating a file does when its name is taken.
enum class IfExists : uint8_t { kEmpty, kFail };

// Who may use a new file or directory.
enum class Audience : uint8_t { kEveryone, kOwnerOnly };

struct CreateOptions {
  IfExists if_exists = IfExists::kEmpty;
  Audience audience = Audience::kEveryone;
};

// What opening does when the last name of the path is a symbolic link.
enum class Links : uint8_t { kFollow, kRefuse };

}  // namespace ko

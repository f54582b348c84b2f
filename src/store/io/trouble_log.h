// The post office's trouble log, one line for each problem with a file, and the report that turns
// an error into a poisoned handle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/io/trouble_event.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;

inline constexpr std::string_view kTroubleLogName = "qvnft.lg";

struct Trouble {
  TroubleSeverity severity = TroubleSeverity::kError;
  TroubleEvent event = TroubleEvent::kNone;
  uint32_t offset = 0;  // in the file
  int count = 1;        // mostly the attempts that failed
};

// Whom a line is about, and when.
struct TroubleAuthor {
  std::string_view date;
  std::string_view time;
  std::string_view caller_name;
  std::string_view application;
  std::string_view version;
};

// Logs and counts the trouble. An error also poisons the handle, which throws away the changes of
// every locked file and unlocks it, and then goes to the session's error procedure: do not count on
// a lock, or on a cached page that is not pinned, after this call.
void ReportFileTrouble(StoreFile& file, const Trouble& trouble);

// The line, with its line end, by which this session reports trouble with `path` now.
std::string FormatTroubleLine(const PostOfficeHandle& post_office, std::string_view path,
                              const Trouble& trouble);

// Logs `who` as the author of something found in the file. It poisons nothing.
void AppendAuthorLine(const StoreFile& file, const TroubleAuthor& who, const Trouble& trouble);

// Creates the log if need be, and waits up to two seconds for another writer to finish.
Status AppendTroubleLog(std::string_view directory, std::string_view line);

}  // namespace ko

#include "store/io/trouble_log.h"

#include <algorithm>
#include <array>

#include "platform/clock.h"
#include "platform/path.h"
#include "store/current_time.h"
#include "store/io/io_handle.h"
#include "store/io/io_paths.h"
#include "store/io/statistics.h"
#include "store/io/store_file.h"
#include "store/lower_hex_text.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

constexpr int kTroubleLogAttempts = 20;
constexpr uint32_t kTroubleLogPauseMilliseconds = 100;
constexpr size_t kLoggedNameLength = 12;

// By TroubleEvent.
constexpr std::array<std::string_view, 17> kTroubleEventNames = {
    "None", "Read", "ReadCRC", "Write", "Verify", "VerifyCRC", "Lock", "Unlock", "Internal01",
    "LAP1", "LAP2", "LAP3",    "LAP4",  "LAP5",   "LAP6",      "NAP1", "NAP2"};

enum class TroubleLineForm : uint8_t { kEvent, kAuthor };

std::string_view LoggedFileName(std::string_view path) {
  const std::string_view name = LastName(path);
  return name.substr(name.size() - std::min(name.size(), kLoggedNameLength));
}

std::string ComposeTroubleLine(const PostOfficeHandle& post_office, const TroubleAuthor& who,
                               std::string_view path, const Trouble& trouble,
                               TroubleLineForm form) {
  std::string line;
  line.append("/D=").append(who.date).append(" ").append(who.time);
  line.append(" /S=").append(trouble.severity == TroubleSeverity::kError ? "Err" : "Warn");
  line.append(" /E=").append(kTroubleEventNames.at(static_cast<size_t>(trouble.event)));
  line.append(" /U=").append(who.caller_name);
  line.append(" /A=").append(who.application);
  line.append(" /V=").append(who.version);
  line.append(" /F=").append(LoggedFileName(path));
  line.append(" /O=").append(LowerHexText(trouble.offset));
  line.append(" /P=").append(post_office.name());
  line.append(" /R=").append(std::to_string(trouble.count));
  line.append(form == TroubleLineForm::kAuthor ? " /T= " : " /T=");
  line.append(post_office.mode().read_only ? "Y" : "N");

  // A damaged author's record can hold anything, and must still make one line.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return static_cast<uint8_t>(c) < ' '; }, '?');
  return line + "\r\n";
}

// The open mode keeps other writers out, so the end that is found stays the end.
Result<IoHandle> OpenTroubleLogAtEnd(const std::string& path) {
  KO_ASSIGN_OR_RETURN(const bool exists, IoFileExists(path));
  KO_ASSIGN_OR_RETURN(IoHandle log,
                      exists ? IoOpenFile(path, kOpenSoleWriter)
                             : IoCreateFile(path, kOpenSoleWriter, {.if_exists = IfExists::kFail}));
  KO_RETURN_IF_ERROR(IoSeek(log, 0, SeekOrigin::kEnd));
  return log;
}

void CountTrouble(const StoreFile& file, const Trouble& trouble) {
  PostOfficeHandle& post_office = file.post_office();
  const bool is_error = trouble.severity == TroubleSeverity::kError;
  CountStatistic(post_office, is_error ? StatisticId::kErrors : StatisticId::kWarnings);
  CountStatistic(post_office,
                 is_error ? StatisticId::kErrorEventBits : StatisticId::kWarningEventBits,
                 static_cast<uint16_t>(trouble.event));
  CountStatistic(post_office, StatisticId::kTroubleClassBits,
                 static_cast<uint8_t>(file.id().file_class()));
  IgnoreFailure(FlushStatistics(post_office));  // now, for a poisoned handle writes none
}

bool IsTolerated(const PostOfficeHandle& post_office, TroubleEvent event) {
  return post_office.mode().tolerate_checksum_errors &&
         (event == TroubleEvent::kReadCrc || event == TroubleEvent::kVerifyCrc);
}

// There is nowhere to report trouble with the trouble log.
void LogIfPossible(const PostOfficeHandle& post_office, std::string_view line) {
  IgnoreFailure(AppendTroubleLog(post_office.directory(), line));
}

}  // namespace

void ReportFileTrouble(StoreFile& file, const Trouble& trouble) {
  PostOfficeHandle& post_office = file.post_office();
  LogIfPossible(post_office, FormatTroubleLine(post_office, file.path(), trouble));
  CountTrouble(file, trouble);
  if (trouble.severity != TroubleSeverity::kError) return;

  if (!IsTolerated(post_office, trouble.event)) post_office.Poison();
  // Last, and from a copy: the procedure may put another in its place, or close the session. The
  // close of a session from inside a call waits for the call's end.
  if (const SessionErrorProc tell = post_office.error_proc()) tell(trouble.event);
}

std::string FormatTroubleLine(const PostOfficeHandle& post_office, std::string_view path,
                              const Trouble& trouble) {
  const std::string date = DateText();
  const std::string time = TimeText();
  const TroubleAuthor session = {date, time, post_office.client().caller_name,
                                 post_office.client().application, post_office.client().version};
  return ComposeTroubleLine(post_office, session, path, trouble, TroubleLineForm::kEvent);
}

void AppendAuthorLine(const StoreFile& file, const TroubleAuthor& who, const Trouble& trouble) {
  const PostOfficeHandle& post_office = file.post_office();
  LogIfPossible(post_office, ComposeTroubleLine(post_office, who, file.path(), trouble,
                                                TroubleLineForm::kAuthor));
}

Status AppendTroubleLog(std::string_view directory, std::string_view line) {
  const std::string path = JoinPath(directory, kTroubleLogName);
  Result<IoHandle> log = OpenTroubleLogAtEnd(path);
  for (int attempt = 1; !log.ok() && attempt < kTroubleLogAttempts; ++attempt) {
    qvSleep(kTroubleLogPauseMilliseconds);
    log = OpenTroubleLogAtEnd(path);
  }
  KO_RETURN_IF_ERROR(log.status());
  KO_RETURN_IF_ERROR(IoWrite(*log, AsBytes(line), log->file.qFileGetPosition()));
  return IoCloseFile(*log);
}

}  // namespace ko

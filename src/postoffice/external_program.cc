#include "postoffice/external_program.h"

#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/host.h"
#include "platform/path.h"
#include "postoffice/decimal_text.h"
#include "postoffice/post_office.h"
#include "store/io/trouble_log.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

constexpr std::string_view kExternalProgram = "QVREGMOD.EXE";
constexpr std::string_view kResultFileName = "regchang.tmp";
constexpr size_t kMaxResultText = 260;
constexpr int32_t kHighestGoodResult = 2;

std::string ResultFilePath(std::string_view post_office_directory) {
  std::optional<std::string> directory = EnvironmentValue("TMP");
  if (!directory) directory = EnvironmentValue("TEMP");
  return AbsolutePath(JoinPath(directory ? *directory : post_office_directory, kResultFileName));
}

// Anybody may write to a temporary directory, so a link there is not followed.
PlatformResult<int32_t> ReadResultNumber(std::string_view path) {
  KO_ASSIGN_OR_RETURN(File file, qFileOpen(path, kOpenExclusiveReadWrite, Links::kRefuse));
  std::string text(kMaxResultText, '\0');
  KO_RETURN_IF_ERROR(file.qFileRead(AsMutableBytes(text)));
  return LeadingNumber(text);
}

}  // namespace

TroubleEvent RunExternalProgram(std::string_view directory) {
  const std::string path = ResultFilePath(directory);
  if (qFileIsExist(path).value_or(false)) IgnoreFailure(qFileRemove(path));
  WinExec(kExternalProgram, path);
  if (!qFileIsExist(path).value_or(false)) return TroubleEvent::kExternalProgramSilent;

  const PlatformResult<int32_t> number = ReadResultNumber(path);
  if (!number.ok()) return TroubleEvent::kNone;
  IgnoreFailure(qFileRemove(path));
  return *number > kHighestGoodResult ? TroubleEvent::kExternalProgramFailed : TroubleEvent::kNone;
}

void LogExternalProgramResult(PostOffice& post_office) {
  const TroubleEvent event = post_office.TakeExternalProgramResult();
  if (event == TroubleEvent::kNone) return;
  const bool failed = event == TroubleEvent::kExternalProgramFailed;
  const Trouble trouble{.severity = failed ? TroubleSeverity::kError : TroubleSeverity::kWarning,
                        .event = event,
                        .count = 0};
  const PostOfficeHandle& store = post_office.store();
  IgnoreFailure(
      AppendTroubleLog(store.directory(), FormatTroubleLine(store, kExternalProgram, trouble)));
}

}  // namespace ko

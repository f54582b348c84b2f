#include "postoffice/shutdown_marker.h"

#include <optional>
#include <string>

#include "platform/local_time.h"
#include "platform/path.h"
#include "postoffice/decimal_text.h"
#include "store/io/io_handle.h"
#include "store/io/io_paths.h"

namespace ko {
namespace {

constexpr size_t kMaxMarkerText = 100;
constexpr int32_t kDefaultShutdownDelay = 5;
constexpr int kNoonHour = 12;

struct Countdown {
  TimeValue start;
  int32_t minutes = 0;
};

struct TimeOfDay {
  int32_t hour = 0;
  int32_t minute = 0;
};

std::string MarkerPath(std::string_view directory) {
  return JoinPath(directory, kShutdownMarkerName);
}

// The first time in the text: "14:05", "1405", "205p" and "2:05 PM" are all the same.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
  while (!text.empty() && !IsDigitChar(text.front())) text.remove_prefix(1);
  const std::string_view digits = TakeDigits(text);
  if (digits.empty()) return std::nullopt;

  TimeOfDay time;
  if (digits.size() > 2) {
    time.hour = LeadingNumber(digits.substr(0, digits.size() - 2).substr(0, 2));
    time.minute = LeadingNumber(digits.substr(digits.size() - 2));
  } else {
    time.hour = LeadingNumber(digits);
    if (!text.empty()) text.remove_prefix(1);
    time.minute = LeadingNumber(TakeDigits(text));
  }
  if (text.starts_with(' ')) text.remove_prefix(1);
  if (time.hour < kNoonHour && (text.starts_with('p') || text.starts_with('P'))) {
    time.hour += kNoonHour;
  }
  // Checked here because packing would drop the high bits of a large minute.
  if (time.hour > 23 || time.minute > 59) return std::nullopt;
  return time;
}

// A marker names no date: its time counts as today's.
Result<std::optional<Countdown>> ParseMarker(std::string_view text, TimeValue now) {
  const int32_t delay = TakeNumber(text);
  const std::optional<TimeOfDay> time = ParseTimeOfDay(text);
  if (!time || delay < 0 || delay > kMaxShutdownDelay) return std::nullopt;

  KO_ASSIGN_OR_RETURN(DateTime local, qvGetDateTime(now));
  local.hour = time->hour;
  local.minute = time->minute;
  local.second = 0;
  KO_ASSIGN_OR_RETURN(const TimeValue start, qvConvertFromDB6(PackDb6(local)));
  return Countdown{start, delay};
}

Result<Countdown> ReadCountdown(const std::string& path, TimeValue now) {
  KO_ASSIGN_OR_RETURN(IoHandle file, IoOpenFile(path, kOpenSharedRead));
  std::string text(kMaxMarkerText, '\0');
  KO_RETURN_IF_ERROR(IoRead(file, AsMutableBytes(text), 0));
  KO_RETURN_IF_ERROR(IoCloseFile(file));

  KO_ASSIGN_OR_RETURN(const std::optional<Countdown> written, ParseMarker(UpToNul(text), now));
  if (written) return *written;
  KO_ASSIGN_OR_RETURN(const TimeValue changed, IoFileTime(path));
  return Countdown{changed, kDefaultShutdownDelay};
}

uint16_t MinutesLeft(const Countdown& countdown, TimeValue now) {
  const int64_t elapsed = qvTimeDiffMS(now, countdown.start);
  int64_t left = countdown.minutes - elapsed / kMillisecondsPerMinute;
  // No delay is that long, so the countdown began before midnight.
  if (left > kMaxShutdownDelay) {
    left = countdown.minutes - (elapsed + kMillisecondsPerDay) / kMillisecondsPerMinute;
  }
  return left < 0 || left > kMaxShutdownDelay ? 0 : static_cast<uint16_t>(left);
}

}  // namespace

Result<bool> HasShutdownMarker(std::string_view directory) {
  return IoFileExists(MarkerPath(directory));
}

Result<ShutdownState> IsPostOfficeShutdown(std::string_view directory) {
  KO_ASSIGN_OR_RETURN(const bool shut_down, HasShutdownMarker(directory));
  if (!shut_down) return ShutdownState{};
  const TimeValue now = qvGetCurrentTime();
  KO_ASSIGN_OR_RETURN(const Countdown countdown, ReadCountdown(MarkerPath(directory), now));
  return ShutdownState{.shut_down = true, .minutes_left = MinutesLeft(countdown, now)};
}

Status WriteShutdownMarker(std::string_view directory, uint16_t delay_minutes) {
  KO_ASSIGN_OR_RETURN(const DateTime now, qvGetDateTime(qvGetCurrentTime()));
  const std::string text = std::to_string(delay_minutes) + "\r\n" + std::to_string(now.hour) +
                           (now.minute < 10 ? ":0" : ":") + std::to_string(now.minute) + "\r\n";

  Result<IoHandle> file =
      IoCreateFile(MarkerPath(directory), kOpenSharedWrite, {.if_exists = IfExists::kFail});
  if (file.status() == Status::kNameExists) return Status::kAlreadyShutDown;
  KO_RETURN_IF_ERROR(file);
  KO_RETURN_IF_ERROR(IoWrite(*file, AsBytes(text), 0));
  return IoCloseFile(*file);
}

Status RemoveShutdownMarker(std::string_view directory) {
  KO_ASSIGN_OR_RETURN(const bool shut_down, HasShutdownMarker(directory));
  if (!shut_down) return Status::kNotShutDown;
  const std::string path = MarkerPath(directory);
  KO_RETURN_IF_ERROR(IoSetFileAttribute(path, FileAttribute::kWritable));
  return IoRemoveFile(path);
}

}  // namespace ko

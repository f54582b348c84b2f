// The text file whose presence shuts a post office down, and the countdown that it announces.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/status.h"

namespace ko {

inline constexpr std::string_view kShutdownMarkerName = "qvpodown";
inline constexpr uint16_t kMaxShutdownDelay = 180;  // minutes

struct ShutdownState {
  bool shut_down = false;
  uint16_t minutes_left = 0;  // until sessions that are open should have left
  friend constexpr bool operator==(ShutdownState, ShutdownState) = default;
};

Result<bool> HasShutdownMarker(std::string_view directory);

// People write markers by hand too: one that makes no sense allows five minutes from its last
// change.
Result<ShutdownState> IsPostOfficeShutdown(std::string_view directory);

// Starts the countdown now. Answers 33464 when there is a marker already.
Status WriteShutdownMarker(std::string_view directory, uint16_t delay_minutes);

// Answers 33468 when there is none.
Status RemoveShutdownMarker(std::string_view directory);

}  // namespace ko

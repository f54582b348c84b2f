// The local date and time in the forms that records, lock stamps and logs hold, and day numbers.
// The packed forms are the two words of a Db6Time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/local_time.h"

namespace ko {

// One reading of the clock, so that date and time agree at midnight. All zero when the local time
// is not known.
Db6Time CurrentDateAndTime();

inline uint32_t CurrentDate() { return CurrentDateAndTime().date; }
inline uint32_t CurrentTime() { return CurrentDateAndTime().time; }

// "YY/MM/DD" and "HH:MM:SS" of now; always eight characters.
std::string DateText();
std::string TimeText();

// The days since 1 January 1978, or 0 for a month outside 1-12. Every fourth year is a leap year.
int32_t DayNumber(uint32_t packed_date);

}  // namespace ko

// How the user's machine writes texts, dates and times.
#pragma once

#include <cstdint>
#include <string>

namespace ko {

// The code page of the process's own texts.
uint16_t ProcessCodePage();

// The initial values apply wherever the user's profile is silent.
struct IntlSettings {
  bool clock_of_24_hours = false;
  bool hours_with_leading_zero = true;
  bool day_text_first = false;  // the morning or afternoon text stands before the time
  std::string time_separator = ":";
  std::string morning_text = "AM";
  std::string afternoon_text = "PM";
  std::string short_date_picture = "MM/dd/yy";
};

// Those of the user's profile, which is read once in the life of the process.
const IntlSettings& RegionalSettings();

std::string FormatTimeOfDay(const IntlSettings& settings, int hour, int minute);
std::string FormatShortDate(const IntlSettings& settings, int day, int month, int year_since_1900);

}  // namespace ko

#include "core/regional_settings.h"

#include <algorithm>
#include <string_view>

#include "platform/host.h"

namespace ko {
namespace {

IntlSettings ReadIntlSettings() {
  constexpr std::string_view kSection = "intl";
  const auto read_flag = [&](std::string_view key, bool& flag) {
    flag = static_cast<uint16_t>(GetProfileIntA(kSection, key, flag ? 1 : 0)) != 0;
  };
  const auto read_text = [&](std::string_view key, size_t max_length, std::string& text) {
    text = GetProfileStringA(kSection, key, text).substr(0, max_length);
  };

  IntlSettings settings;
  read_flag("iTime", settings.clock_of_24_hours);
  read_flag("iTLzero", settings.hours_with_leading_zero);
  read_flag("iTimePrefix", settings.day_text_first);
  read_text("sTime", 1, settings.time_separator);
  read_text("s1159", 4, settings.morning_text);
  read_text("s2359", 4, settings.afternoon_text);
  read_text("sShortDate", 10, settings.short_date_picture);
  return settings;
}

std::string DecimalOfWidth(int number, size_t width) {
  const std::string digits = std::to_string(number);
  return std::string(width - std::min(width, digits.size()), '0') + digits;
}

// What follows the picture's last month letter. Where that ends the picture, as in "yy.dd.MM", it
// is what precedes the month.
char DateSeparator(std::string_view picture) {
  const size_t month = picture.rfind('M');
  if (month == std::string_view::npos) return '/';
  if (month + 1 < picture.size()) return picture[month + 1];
  const size_t before = picture.find_last_not_of('M');
  return before == std::string_view::npos ? '/' : picture[before];
}

}  // namespace

uint16_t ProcessCodePage() { return GetACP(); }

const IntlSettings& RegionalSettings() {
  static const IntlSettings settings = ReadIntlSettings();
  return settings;
}

std::string FormatTimeOfDay(const IntlSettings& settings, int hour, int minute) {
  constexpr int kNoon = 12;
  const auto time_with_hour = [&](int shown) {
    return DecimalOfWidth(shown, settings.hours_with_leading_zero ? 2 : 1) +
           settings.time_separator + DecimalOfWidth(minute, 2);
  };
  if (settings.clock_of_24_hours) return time_with_hour(hour);

  const std::string time = time_with_hour(hour % kNoon == 0 ? kNoon : hour % kNoon);
  const std::string& day_text = hour < kNoon ? settings.morning_text : settings.afternoon_text;
  return settings.day_text_first ? day_text + ' ' + time : time + ' ' + day_text;
}

std::string FormatShortDate(const IntlSettings& settings, int day, int month, int year_since_1900) {
  const std::string& picture = settings.short_date_picture;
  const auto count = [&](char letter) {
    return std::count(picture.begin(), picture.end(), letter);
  };
  const std::string d = DecimalOfWidth(day, count('d') >= 2 ? 2 : 1);
  const std::string m = DecimalOfWidth(month, count('M') >= 2 ? 2 : 1);
  const std::string y = count('y') >= 3 ? DecimalOfWidth(1900 + year_since_1900, 4)
                                        : DecimalOfWidth(year_since_1900 % 100, 2);
  const char separator = DateSeparator(picture);
  if (picture.starts_with('d')) return d + separator + m + separator + y;
  if (picture.starts_with('y')) return y + separator + m + separator + d;
  return m + separator + d + separator + y;
}

}  // namespace ko

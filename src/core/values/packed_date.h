// Dates and times of day in the 32-bit words in which records store them and callers get them.
#pragma once

#include <cstdint>
#include <string>

#include "core/regional_settings.h"

namespace ko {

// Three bytes of the word count; the top one is dropped.
inline constexpr uint32_t kPackedWordMask = 0x00FFFFFF;

// From the low byte up: day, month, and year less 1900, where a value below 78 means 20xx.
class PackedDate {
 public:
  PackedDate() = default;
  explicit PackedDate(uint32_t word) : word_(word & kPackedWordMask) {}

  uint32_t Packed() const { return word_; }
  // All zero when the local time is not known.
  void SetToday();

  // The days since 1 January 1978; 0 for a month that does not exist.
  int32_t DayNumber() const;
  int32_t DayDifference(PackedDate other) const { return DayNumber() - other.DayNumber(); }

  std::string Format(const IntlSettings& settings = RegionalSettings()) const;

 private:
  uint32_t word_ = 0;
};

// From the low byte up: second, minute, hour.
class PackedTime {
 public:
  PackedTime() = default;
  explicit PackedTime(uint32_t word) : word_(word & kPackedWordMask) {}

  uint32_t Packed() const { return word_; }
  void SetNow();

  // Without the seconds.
  std::string Format(const IntlSettings& settings = RegionalSettings()) const;

 private:
  uint32_t word_ = 0;
};

struct PackedDateTime {
  // From one reading of the clock, so that the two agree at midnight too.
  static PackedDateTime Now();

  std::string Format(const IntlSettings& settings = RegionalSettings()) const;

  PackedDate date;
  PackedTime time;
};

}  // namespace ko

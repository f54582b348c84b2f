// Where each counter stands in the text of the statistics log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/io/statistic_id.h"
#include "store/status.h"

namespace ko {

// Numbered from 1. Each table is one line of the log.
inline constexpr int kStatisticTableCount = 11;

constexpr int TableOf(StatisticId id) { return static_cast<int>(id) >> 8; }

// How a new value joins the one that is there.
enum class StatisticKind : uint8_t { kSet, kBits, kSum, kText };

struct StatisticField {
  size_t size = 0;  // of the value, in bytes
  StatisticKind kind = StatisticKind::kSet;
  size_t column = 0;

  constexpr size_t width() const { return kind == StatisticKind::kText ? size : 2 * size; }
};

// Fails for an id that names no field, or one that cannot be updated.
Result<StatisticField> FindStatisticField(StatisticId id);

// The offset of a table's line, if the log has one that holds all its fields.
std::optional<size_t> FindStatisticsLine(std::string_view log, int table);

// For a line that FindStatisticsLine found. What is no number reads as 0.
uint64_t ReadStatistic(std::string_view log, size_t line, StatisticField field);
void WriteStatistic(std::string& log, size_t line, StatisticField field, uint64_t value);

}  // namespace ko

// The statistics log: running totals of file and message traffic, which every program that uses a
// post office adds to. A handle counts in memory and merges its counts into the log now and then.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "store/io/statistic_id.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;

// The counts of one handle that are not in the log yet.
class Statistics {
 public:
  explicit Statistics(std::string log_path) : log_path_(std::move(log_path)) {}

  // Also flushes, when the last flush is more than ten minutes ago.
  Status Update(StatisticId id, uint64_t value);

  // Counts are forgotten once they are written. A table that has no line in the log loses its
  // counts and gives 33326; the others are merged all the same.
  Status Flush();

 private:
  Status MergeInto(std::string& log) const;

  std::string log_path_;
  std::map<StatisticId, uint64_t> counts_;
  SteadyTime last_flush_ = SteadyNow();
};

// The path of the log in a post-office directory.
std::string StatisticsFileSpec(std::string_view directory);

// Answers null when the directory has no log: statistics are then off. The engine never makes one.
std::unique_ptr<Statistics> CreateStatistics(std::string_view directory);

// Both answer 33320 when the handle is poisoned or its statistics are off.
Status UpdateStatistic(PostOfficeHandle& post_office, StatisticId id, uint64_t value);
Status FlushStatistics(PostOfficeHandle& post_office);

// UpdateStatistic, for work that must not fail over its bookkeeping.
void CountStatistic(PostOfficeHandle& post_office, StatisticId id, uint64_t value = 1);

// Counts a time into `id`, and its square into the counter after it. A negative time counts as 0.
void CountTimeAndSquare(PostOfficeHandle& post_office, StatisticId id, int64_t time);

}  // namespace ko

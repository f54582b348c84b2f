#include "store/io/statistics.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/path.h"
#include "store/io/statistics_layout.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

constexpr std::string_view kStatisticsLogName = "qvstat.lg";
constexpr int64_t kStatisticsFlushIntervalMs = 10 * kMillisecondsPerMinute;

// A whole log has 2,520 bytes. Whatever lies beyond this is neither read nor touched.
constexpr uint32_t kMaxStatisticsLogSize = 1 << 20;

uint64_t CombineStatistic(StatisticKind kind, uint64_t older, uint64_t newer) {
  if (kind == StatisticKind::kSum) return older + newer;
  return kind == StatisticKind::kBits ? older | newer : newer;
}

Result<std::string> ReadStatisticsLog(File& file) {
  KO_ASSIGN_OR_RETURN(const uint32_t size, file.qFileGetSize());
  std::string log(std::min(size, kMaxStatisticsLogSize), '\0');
  KO_ASSIGN_OR_RETURN(const size_t count, file.qFileReadAt(0, AsMutableBytes(log)));
  if (count != log.size()) return Status::kShortTransfer;
  return log;
}

Status WriteStatisticsLog(File& file, std::string_view log) {
  KO_ASSIGN_OR_RETURN(const size_t count, file.qFileWriteAt(0, AsBytes(log)));
  return count == log.size() ? Status::kOk : Status::kShortWrite;
}

Statistics* ActiveStatistics(PostOfficeHandle& post_office) {
  return post_office.poisoned() ? nullptr : post_office.statistics();
}

}  // namespace

Status Statistics::Update(StatisticId id, uint64_t value) {
  KO_ASSIGN_OR_RETURN(const StatisticField field, FindStatisticField(id));
  if (field.kind == StatisticKind::kBits) value = uint64_t{1} << value % 32;
  uint64_t& count = counts_[id];
  count = CombineStatistic(field.kind, count, value);
  return MillisecondsSince(last_flush_) > kStatisticsFlushIntervalMs ? Flush() : Status::kOk;
}

// The open mode keeps other writers out, so no two merges overlap.
Status Statistics::Flush() {
  KO_ASSIGN_OR_RETURN(File file, qFileOpen(log_path_, kOpenSoleWriter));
  KO_ASSIGN_OR_RETURN(std::string log, ReadStatisticsLog(file));
  const Status merged = MergeInto(log);
  const Status written = WriteStatisticsLog(file, log);
  const Status closed = ToStatus(file.qFileClose());
  last_flush_ = SteadyNow();
  if (IsOk(written)) counts_.clear();
  return FirstFailure(merged, FirstFailure(written, closed));
}

Status Statistics::MergeInto(std::string& log) const {
  Status status = Status::kOk;
  for (int table = 1; table <= kStatisticTableCount; ++table) {
    const std::optional<size_t> line = FindStatisticsLine(log, table);
    if (!line) {
      status = Status::kStatisticsLineMissing;
      continue;
    }
    for (const auto& [id, count] : counts_) {
      if (TableOf(id) != table || count == 0) continue;
      KO_ASSIGN_OR_RETURN(const StatisticField field, FindStatisticField(id));
      const uint64_t total = CombineStatistic(field.kind, ReadStatistic(log, *line, field), count);
      WriteStatistic(log, *line, field, total);
    }
  }
  return status;
}

std::string StatisticsFileSpec(std::string_view directory) {
  return JoinPath(directory, kStatisticsLogName);
}

std::unique_ptr<Statistics> CreateStatistics(std::string_view directory) {
  std::string path = StatisticsFileSpec(directory);
  if (!qFileIsExist(path).value_or(false)) return nullptr;
  return std::make_unique<Statistics>(std::move(path));
}

Status UpdateStatistic(PostOfficeHandle& post_office, StatisticId id, uint64_t value) {
  Statistics* statistics = ActiveStatistics(post_office);
  return statistics != nullptr ? statistics->Update(id, value) : Status::kStatisticsOff;
}

Status FlushStatistics(PostOfficeHandle& post_office) {
  Statistics* statistics = ActiveStatistics(post_office);
  return statistics != nullptr ? statistics->Flush() : Status::kStatisticsOff;
}

void CountStatistic(PostOfficeHandle& post_office, StatisticId id, uint64_t value) {
  IgnoreFailure(UpdateStatistic(post_office, id, value));
}

void CountTimeAndSquare(PostOfficeHandle& post_office, StatisticId id, int64_t time) {
  const auto value = static_cast<uint64_t>(std::max<int64_t>(time, 0));
  CountStatistic(post_office, id, value);
  CountStatistic(post_office, static_cast<StatisticId>(static_cast<int>(id) + 1), value * value);
}

}  // namespace ko

// Timing and reporting for the benchmarks. A figure means something only beside another one of the
// same run, so each line of a report is a ratio.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace ko::bench {

inline constexpr int kRounds = 5;

// The seconds that one run of `work` takes.
double Seconds(const std::function<void()>& work);

// The median of `Seconds` over several runs.
double MedianSeconds(const std::function<void()>& work, int rounds = kRounds);

// The same for several contestants, who take turns, so that a busy spell of the machine hits all.
std::vector<double> MedianSecondsOfEach(std::span<const std::function<void()>> works,
                                        int rounds = kRounds);

// Prints what `work` costs as a multiple of `baseline`, with both times.
void ReportRatio(std::string_view work, double seconds, std::string_view baseline,
                 double baseline_seconds);

// A benchmark that fails has measured nothing: these end it.
template <ErrorCode E>
void Must(E code) {
  if (code == E::kOk) return;
  std::fprintf(stderr, "the benchmark failed with %d\n", static_cast<int>(code));
  std::abort();
}

template <typename T, ErrorCode E>
T Must(Expected<T, E> result) {
  Must(result.status());
  return *std::move(result);
}

}  // namespace ko::bench

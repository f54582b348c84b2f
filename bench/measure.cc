#include "bench/measure.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace ko::bench {

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MedianSeconds(const std::function<void()>& work, int rounds) {
  return MedianSecondsOfEach({&work, 1}, rounds).front();
}

std::vector<double> MedianSecondsOfEach(std::span<const std::function<void()>> works, int rounds) {
  std::vector<std::vector<double>> times(works.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < works.size(); ++i) times[i].push_back(Seconds(works[i]));
  }
  std::vector<double> medians;
  for (std::vector<double>& own : times) {
    std::sort(own.begin(), own.end());
    medians.push_back(own[own.size() / 2]);
  }
  return medians;
}

void ReportRatio(std::string_view work, double seconds, std::string_view baseline,
                 double baseline_seconds) {
  std::printf("%-52s %7.2f x %-32s (%.3g s, %.3g s)\n", std::string(work).c_str(),
              seconds / baseline_seconds, std::string(baseline).c_str(), seconds, baseline_seconds);
  std::fflush(stdout);
}

}  // namespace ko::bench

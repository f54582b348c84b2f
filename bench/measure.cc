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
  std::vector<double> times(static_cast<size_t>(rounds));
  for (double& time : times) time = Seconds(work);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void ReportRatio(std::string_view work, double seconds, std::string_view baseline,
                 double baseline_seconds) {
  std::printf("%-52s %7.2f x %-32s (%.3g s, %.3g s)\n", std::string(work).c_str(),
              seconds / baseline_seconds, std::string(baseline).c_str(), seconds, baseline_seconds);
  std::fflush(stdout);
}

}  // namespace ko::bench

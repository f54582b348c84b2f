/*
 * Answers through two POSIX calls, getrusage for the peak, which Linux gives in KiB, and sync for
 * the disk.
 */
#include "bench/mail/host.h"

#include <sys/resource.h>
#include <unistd.h>

namespace ko::bench {

uint64_t PeakMemoryOfChildren() {
  constexpr uint64_t kUnit = 1024;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<uint64_t>(usage.ru_maxrss) * kUnit;
}

void SettleDisk() { sync(); }

}  // namespace ko::bench

// What opening, locking, transfers and trouble add to the statistics log.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "store/io/counter_field.h"
#include "store/io/statistic_id.h"
#include "store/io/trouble_log.h"
#include "support/store_fixture.h"

namespace ko::test {
namespace {

class FileTrafficTest : public StoreTest {
 protected:
  // The table's number and length, then sixteen counters of 8 bytes and six of 4.
  void StartLog() {
    std::string line = "   4, 151";
    // Each counter is left blank at its full width, two hexadecimal digits to the byte, and reads
    // as 0 until something is logged.
    for (int field = 0; field < 22; ++field) line += "," + std::string(field < 16 ? 16 : 8, ' ');
    store_.Write("qvstat.lg", line + "\r\n");
  }

  // The low byte of the id is the field's place in the line, counted from 1 with the table's
  // number and length included: 3 skips two commas and reads the first counter.
  uint64_t Logged(StatisticId id) {
    const std::string log = store_.Read("qvstat.lg");
    size_t start = 0;
    for (int field = 1; field < (static_cast<int>(id) & 0xFF); ++field) {
      start = log.find(',', start) + 1;
    }
    return std::strtoull(log.c_str() + start, nullptr, 16);
  }
};

TEST_F(FileTrafficTest, CountsReachTheLogWhenTheHandleCloses) {
  // Opened before the log exists, so its own opens and locks stay out of the totals.
  StoreFile& uncounted = OpenIndexFile();
  StartLog();
  StoreFile& file = OpenIndexFile();
  ASSERT_OK(AcquireFileLock(uncounted));
  // The hook runs on later sleeps too, when there may be nothing left to release, hence the
  // ignored failure.
  clock_.OnSleep([&] {
    if (clock_.elapsed() > 2000) IgnoreFailure(ReleaseFileLock(uncounted));
  });
  ASSERT_OK(LockAndRaiseCounter(file));
  const auto waited = static_cast<uint64_t>(clock_.elapsed());
  // The square of 70,000 is 4,900,000,000, which no longer fits in 32 bits.
  clock_.Advance(70'000);
  ASSERT_OK(ReleaseFileLock(file));

  store_.CloseHandle(file.post_office());

  const std::pair<StatisticId, uint64_t> expected[] = {
      {StatisticId::kOpensAndCloses, 4},  // the dictionary too
      {StatisticId::kLocksAndUnlocks, 2},
      {StatisticId::kLockHoldTime, 70'000},
      {StatisticId::kLockHoldTimeSquared, 4'900'000'000},
      {StatisticId::kBytesReadUnlocked, 5 * 512},  // two headers, and three times a key page
      {StatisticId::kBytesReadLocked, 2 * 512},    // the header, and its read-back
      {StatisticId::kBytesWritten, 512},
      {StatisticId::kLockWaits, 1},
      {StatisticId::kLockWaitTime, waited},
      {StatisticId::kLockWaitClassBits, 1 << 4},
  };
  for (const auto& [id, value] : expected) EXPECT_EQ(Logged(id), value) << static_cast<int>(id);
}

// The file is still open when the log is read, so trouble does not wait for the close as the
// counts do. The error comes second because it poisons the handle.
TEST_F(FileTrafficTest, TroubleReachesTheLogBeforeItPoisonsTheHandle) {
  StartLog();
  StoreFile& file = OpenIndexFile();

  ReportFileTrouble(file, {TroubleSeverity::kWarning, TroubleEvent::kLock});
  ReportFileTrouble(file, {TroubleSeverity::kError, TroubleEvent::kWrite});

  EXPECT_EQ(Logged(StatisticId::kWarnings), 1U);
  EXPECT_EQ(Logged(StatisticId::kWarningEventBits), 1U << 6);
  EXPECT_EQ(Logged(StatisticId::kErrors), 1U);
  EXPECT_EQ(Logged(StatisticId::kErrorEventBits), 1U << 3);
  EXPECT_EQ(Logged(StatisticId::kTroubleClassBits), 1U << 4);
}

}  // namespace
}  // namespace ko::test

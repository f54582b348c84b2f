/*
 * Merges counts into the fixed-width text log qvstat.lg and compares the file afterwards. log_ is
 * first what Start() stores and later what a test expects, so a Put() before Start() prepares the
 * input and one after it describes the result. Updates stay in memory until a flush, which comes
 * by call, by age or when the handle closes.
 */
#include "store/io/statistics.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/file.h"
#include "support/store_fixture.h"

namespace ko::test {
namespace {

using enum StatisticId;

constexpr std::array kLogLineLengths = {36, 226, 212, 337, 271, 204, 329, 315, 182, 173, 235};

// Columns in a log with all its lines.
constexpr size_t kFileTrafficLine = 474;
constexpr size_t kLocksColumn = kFileTrafficLine + 27;
constexpr size_t kHoldTimeColumn = kFileTrafficLine + 44;
constexpr size_t kWaitClassesColumn = kFileTrafficLine + 282;
constexpr size_t kSubmittedColumn = 811 + 10;

std::string BlankStatisticsLine(int table, int length) {
  std::array<char, 32> head{};
  // Both numbers are hexadecimal, and the length includes the line end: 36 gives "   1,  24,",
  // blanks up to 34 and then two end characters.
  std::snprintf(head.data(), head.size(), "%4x,%4x,", table, length);
  std::string line = head.data();
  line.resize(static_cast<size_t>(length - 2), ' ');
  return line + "\r\n";
}

class StatisticsTest : public StoreTest {
 protected:
  StatisticsTest() {
    int table = 0;
    for (const int length : kLogLineLengths) log_ += BlankStatisticsLine(++table, length);
  }

  void Put(size_t column, std::string_view text) { log_.replace(column, text.size(), text); }
  std::string Stored() const { return store_.Read("qvstat.lg"); }

  Statistics Start() {
    store_.Write("qvstat.lg", log_);
    return Statistics(StatisticsFileSpec(store_.path()));
  }

  std::string log_;
};

TEST_F(StatisticsTest, CountsJoinTheTotalsOnceAndTouchNothingElse) {
  constexpr StatisticId kASetting{0x203};
  constexpr size_t kSettingColumn = 36 + 10;
  Put(kSettingColumn, "     abc");
  Put(kLocksColumn, "        fffffffe,00000000000000AB,");
  Put(kWaitClassesColumn, "       5");
  Put(kSubmittedColumn, "ffffffff");
  Statistics statistics = Start();

  for (int i = 0; i < 3; ++i) EXPECT_OK(statistics.Update(kLocksAndUnlocks, 1));
  EXPECT_OK(statistics.Update(kLockHoldTime, 0));
  EXPECT_OK(statistics.Update(kLockWaitClassBits, 2));
  EXPECT_OK(statistics.Update(kLockWaitClassBits, 32 + 4));
  EXPECT_OK(statistics.Update(kMessagesSubmitted, 3));
  EXPECT_OK(statistics.Update(kASetting, 9));
  EXPECT_OK(statistics.Update(kASetting, 7));
  EXPECT_OK(statistics.Flush());
  EXPECT_OK(statistics.Flush());

  Put(kSettingColumn, "       7");
  // fffffffe + 3 carries into a ninth digit of this 16-digit field, while the 8-digit ffffffff + 3
  // wraps to 2. The update by 0 must leave 00000000000000AB as it stands, leading zeros and
  // capitals included.
  Put(kLocksColumn, "       100000001");
  // Class 2 is a bit that 5 already has, and 32 + 4 comes out as class 4, so 5 | 0x10 gives 15 in
  // hexadecimal.
  Put(kWaitClassesColumn, "      15");
  Put(kSubmittedColumn, "       2");
  EXPECT_EQ(Stored(), log_);
}

TEST_F(StatisticsTest, AnIdMustNameACounter) {
  Statistics statistics = Start();
  // The high byte is the table, 1 to 0xB, and the low byte the field. Table 4 ends at field 0x19;
  // 0x401 and 0x419 exist but do not have a counter's size.
  const std::pair<uint16_t, Status> cases[] = {
      {0x003, Status::kBadStatisticTable}, {0xC01, Status::kBadStatisticTable},
      {0x400, Status::kBadStatisticField}, {0x41A, Status::kBadStatisticField},
      {0x419, Status::kBadStatisticSize},  {0x401, Status::kBadStatisticSize},
      {0x204, Status::kBadStatisticSize},  {0xB12, Status::kOk},
  };
  for (const auto& [id, status] : cases) {
    EXPECT_EQ(statistics.Update(StatisticId{id}, 1), status) << std::hex << id;
  }
}

TEST_F(StatisticsTest, TheFirstUpdateAfterTenMinutesFlushes) {
  Statistics statistics = Start();
  clock_.Advance(600'000);
  EXPECT_OK(statistics.Update(kMessagesSubmitted, 1));
  // Exactly ten minutes is not yet enough. The update a millisecond later is flushed together with
  // the one before it, and the third waits again, hence 2 below.
  EXPECT_EQ(Stored(), log_);
  clock_.Advance(1);
  EXPECT_OK(statistics.Update(kMessagesSubmitted, 1));
  EXPECT_OK(statistics.Update(kMessagesSubmitted, 1));
  EXPECT_EQ(Stored().substr(kSubmittedColumn, 8), "       2");
}

TEST_F(StatisticsTest, CountsOutliveAFlushThatFails) {
  Statistics statistics = Start();
  EXPECT_OK(statistics.Update(kMessagesSubmitted, 5));
  {
    const auto other_merge = qFileOpen(store_.PathOf("qvstat.lg"), kOpenSoleWriter);
    EXPECT_EQ(statistics.Flush(), Status::kSharingViolation);
  }
  faults_.Inject({.operation = FileOperation::kWrite});
  EXPECT_EQ(statistics.Flush(), Status::kFileFailure);
  EXPECT_OK(statistics.Flush());
  // Neither failure may lose the 5 or add it twice.
  EXPECT_EQ(Stored().substr(kSubmittedColumn, 8), "       5");
}

TEST_F(StatisticsTest, ADamagedLineCountsAsMissingAndTheOthersAreMerged) {
  const std::string sound = BlankStatisticsLine(5, 271);
  // A length one short, a line cut off, a length of 0, which would hold a reader that steps by it
  // in place, and bytes that are no text.
  for (const std::string& damaged :
       {BlankStatisticsLine(4, 336), BlankStatisticsLine(4, 337).substr(0, 300),
        "   4,   0," + std::string(400, ' '), std::string(400, '\xFF')}) {
    log_ = sound + damaged;
    Statistics statistics = Start();
    EXPECT_OK(statistics.Update(kTroubleClassBits, 1));
    EXPECT_OK(statistics.Update(kMessagesSubmitted, 1));
    EXPECT_EQ(statistics.Flush(), Status::kStatisticsLineMissing);
    Put(10, "       1");
    EXPECT_EQ(Stored(), log_);
  }
}

TEST_F(StatisticsTest, AHandleCountsOnlyIfTheLogExistedAndWritesWhenItCloses) {
  const PostOfficeOpenBlock full{.flags = {.full_open = true}};
  PostOfficeHandle& early = store_.NewHandle(full);
  EXPECT_FALSE(store_.Has("qvstat.lg"));
  // The log exists from here on, yet the early handle stays off, since that was settled when it
  // was opened.
  Start();
  EXPECT_EQ(UpdateStatistic(early, kLocksAndUnlocks, 1), Status::kStatisticsOff);

  PostOfficeHandle& late = store_.NewHandle(full);
  CountTimeAndSquare(late, kLockHoldTime, 0x20000);
  store_.CloseHandle(late);
  // 0x20000 squared is 0x400000000, beyond 32 bits, so the square needs its wide field.
  EXPECT_EQ(Stored().substr(kHoldTimeColumn, 33), "           20000        400000000");

  PostOfficeHandle& poisoned = store_.NewHandle(full);
  poisoned.Poison();
  EXPECT_EQ(FlushStatistics(poisoned), Status::kStatisticsOff);
}

}  // namespace
}  // namespace ko::test

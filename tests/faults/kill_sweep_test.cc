// Kills a client before each write of a call in turn, and looks at what the next one finds. There
// is no journal, so some of these deaths leave a file's pages in disagreement. docs/operating.md
// has the counts that this prints.

#include <cstdio>

#include "faults/swept_operations.h"
#include "support/child_process.h"

namespace ko::test {
namespace {

struct KillCounts {
  int points = 0;
  int inconsistent = 0;  // the checker finds more than stranded space
};

class KillSweepTest : public SweptOffice, public testing::WithParamInterface<SweptOperation> {
 protected:
  // Answers whether the call got as far as that write.
  bool KillBeforeWrite(int round, int write) {
    ChildProcess client([&] {
      OperationStage stage;
      const auto call = GetParam().prepare(office_, round, stage);
      faults_.Inject(
          {.operation = FileOperation::kWrite, .at = write, .effect = FaultEffect::kKill});
      EXPECT_EQ(call(), KO_OK);
      faults_.Reset();
    });
    const ChildEnd end = client.Wait();
    EXPECT_NE(end, ChildEnd::kFailed);
    return end == ChildEnd::kKilled;
  }

  void JudgeAftermath(int round, KillCounts& counts) {
    ++counts.points;
    EXPECT_THAT(LockedFiles(), testing::IsEmpty());
    if (!CheckWholePostOffice(office_.path(), Leftovers::kAreAllowed).empty()) {
      ++counts.inconsistent;
    }
    EXPECT_TRUE(NewMailArrives());
    const EarlierMail earlier = ReadEarlierMail(GetParam(), round);
    EXPECT_EQ(earlier.wrong, 0);
    EXPECT_EQ(earlier.unreadable, 0);
  }
};

TEST_P(KillSweepTest, NextClientGetsTheLocksAndAllEarlierMail) {
  KillCounts counts;
  for (int round = 0; round < kSweptRounds; ++round) {
    const TempDirectory::Files before = office_.ReadAllFiles();
    for (int write = 1; KillBeforeWrite(round, write); ++write) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", write " << write);
      JudgeAftermath(round, counts);
      office_.RestoreFiles(before);
    }
    ASSERT_TRUE(GetParam().is_done(office_, round));
  }
  EXPECT_GE(counts.points, 2 * kSweptRounds);
  std::printf("%s: %d kill points, %d inconsistent\n", GetParam().name.c_str(), counts.points,
              counts.inconsistent);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, KillSweepTest, testing::ValuesIn(SweptOperations()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace ko::test

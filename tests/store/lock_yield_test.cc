/*
 * Moves the clock by hand to check when a held store file lock is given up for a while and taken
 * again.
 */
#include "store/lock_yield.h"

#include "store/records/containers.h"
#include "support/store_fixture.h"

namespace ko::test {
namespace {

using LockYieldTest = StoreTest;

TEST_F(LockYieldTest, LetsOthersInOnceTheHoldTimeIsUp) {
  PostOfficeHandle& post_office = OpenIndexFile().post_office();
  ASSERT_OK(LockStoreFile(post_office, kMessageIndexFile));
  ASSERT_OK_AND_ASSIGN(auto timer,
                       LockYieldTimer::StartLockYield(post_office, kMessageIndexFile, 3000, 2000));
  // With no hold time and no sleep this timer must not yield, though its 0 ms are up at once.
  ASSERT_OK_AND_ASSIGN(auto sleepless,
                       LockYieldTimer::StartLockYield(post_office, kMessageIndexFile, 0, 0));
  clock_.OnSleep([&] { EXPECT_TRUE(IndexLockIsFree()); });

  for (int round = 1; round <= 2; ++round) {
    clock_.Advance(2999);
    EXPECT_THAT(timer.LockYield(), IsOkAndHolds(false));
    EXPECT_THAT(sleepless.LockYield(), IsOkAndHolds(false));
    clock_.Advance(1);
    EXPECT_THAT(timer.LockYield(), IsOkAndHolds(true));
    // 3000 held and 2000 slept make 5000 a round; the second round shows that the hold time starts
    // afresh after a yield.
    EXPECT_EQ(clock_.elapsed(), round * 5000);
    EXPECT_FALSE(IndexLockIsFree());
  }
  EXPECT_OK(UnlockStoreFile(post_office, kMessageIndexFile));
}

}  // namespace
}  // namespace ko::test

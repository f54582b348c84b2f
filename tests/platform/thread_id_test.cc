/*
 * Checks that ids made for answers extend their parent's id and sort as a tree.
 */
#include "platform/thread_id.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace ko::test {
namespace {

TEST(ThreadIdTest, AConversationSortsAsATree) {
  FakeClock clock;
  const Bytes original = qDateAddOrCreateThreadID();
  EXPECT_EQ(original.size(), 22U);
  EXPECT_NE(original, qDateAddOrCreateThreadID());

  Bytes previous = original;
  for (int i = 0; i < 20; ++i) {
    clock.Advance(100);
    const Bytes answer = qDateAddOrCreateThreadID(original);
    EXPECT_TRUE(AsText(answer).starts_with(AsText(original)));
    EXPECT_LT(previous, answer);
    // The next answer to the original must sort even after this answer's own answer.
    previous = qDateAddOrCreateThreadID(answer);
  }
}

TEST(ThreadIdTest, AnIdStopsGrowingAtItsLimit) {
  // An answer adds 8 bytes: 114 grows to 122, while 115 would reach 123 and stays as it is.
  EXPECT_EQ(qDateAddOrCreateThreadID(Bytes(114, 7)).size(), 122U);
  EXPECT_EQ(qDateAddOrCreateThreadID(Bytes(115, 7)), Bytes(115, 7));
}

}  // namespace
}  // namespace ko::test

/*
 * Checks lists held in memory, first by running random operations on a list and a vector side by
 * side, then by trying the edges: a miss, a cleared list and a thing added twice. The random test
 * keeps the expected place in `at` and changes it along with the vector, so the current item can
 * be compared after each round.
 */
#include "core/lists/memory_list.h"

#include <random>

#include "core/lists/list_fixture.h"

namespace ko::test {
namespace {

using MemoryListTest = ListFixture;

TEST_F(MemoryListTest, AgreesWithAVectorThroughAddsRemovalsAndTurns) {
  MemoryList<> list(session());
  std::vector<ItemId> model;
  size_t at = 0;
  ItemId last_id = 0;
  // The fixed seed gives the same sequence of operations on each run.
  std::mt19937 random(4);
  for (int round = 0; round < 2000; ++round) {
    // An empty model allows only Create, because the other branches need an item and `random() %
    // model.size()` would divide by zero.
    const auto action = model.empty() ? 0 : random() % 7;
    if (action < 2) {
      ASSERT_OK(list.Create({.position = ++last_id + 100}));
      at = model.size();
      model.push_back(last_id);
    } else if (action == 2) {
      ASSERT_OK(list.Destroy());
      // After a removal the list stands on its first item, so the exchange erases at the old place
      // and sets `at` to 0.
      model.erase(model.begin() + static_cast<int>(std::exchange(at, 0)));
    } else if (action == 3) {
      at = random() % model.size();
      // Match answers the value and not the item: for item 1 it answers 101, while Current is 1.
      ASSERT_THAT(list.Match(kNodeValueAttribute, model[at] + 100, 0),
                  IsOkAndHolds(model[at] + 100));
    } else if (action == 4) {
      ASSERT_THAT(list.Next(), IsOkAndHolds(at + 1 < model.size() ? model[++at] : kNoItem));
    } else {
      ASSERT_THAT(list.Prev(), IsOkAndHolds(at > 0 ? model[--at] : kNoItem));
    }
    ASSERT_EQ(list.Current(), model.empty() ? kNoItem : model[at]);
  }
  EXPECT_EQ(Walk(list), model);
  EXPECT_THAT(list.Count(), IsOkAndHolds(model.size()));
}

TEST_F(MemoryListTest, AfterAMissOrAClearNothingCanBeReadSetOrDestroyed) {
  MemoryList<> list(session());
  const auto expect_nothing_current = [&] {
    EXPECT_THAT(list.GetNumber(kNodeValueAttribute), FailsWith(ApiError::kFailed));
    EXPECT_EQ(list.SetAttribute(kNodeValueAttribute, 1U), ApiError::kFailed);
    EXPECT_EQ(list.Destroy(), ApiError::kFailed);
  };
  ASSERT_OK(list.Create({.position = 7}));
  EXPECT_THAT(list.Match(kNodeValueAttribute, 8U, 0), IsOkAndHolds(kNoItem));
  expect_nothing_current();
  ASSERT_THAT(list.First(), IsOkAndHolds(1));
  list.Clear();
  expect_nothing_current();
  ASSERT_OK(list.Create({.position = 7}));
  // Clear does not start the numbering again, so the second item created is 2.
  EXPECT_EQ(list.Current(), 2U);
}

TEST_F(MemoryListTest, AThingAddedTwiceIsHeldOnceAndMustBeDestroyedTwice) {
  ModelList source(session(), {});
  ASSERT_OK(source.GoTo(0x1010));
  RefCountedMemoryList<> list(session());
  ASSERT_OK(list.Create({.source = &source}));
  // The second Create fails but still counts as a reference, so the first Destroy below leaves the
  // item in place. The value also stays 0x1010 and is not replaced by 8.
  EXPECT_EQ(list.Create({.source = &source, .position = 8}), ApiError::kFailed);
  EXPECT_THAT(list.GetNumber(kNodeValueAttribute), IsOkAndHolds(0x1010));
  ASSERT_OK(list.Destroy());
  EXPECT_THAT(list.Count(), IsOkAndHolds(1));
  ASSERT_OK(list.Destroy());
  EXPECT_THAT(list.Count(), IsOkAndHolds(0));
}

}  // namespace
}  // namespace ko::test

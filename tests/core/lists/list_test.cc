/*
 * Checks the general list operations against a small model list whose items are numbered by place,
 * from 1 to 4. The tests put the list on a known item, disturb it by destroying an item or making
 * a move fail, and then compare both the answer and the current position.
 */
#include "core/lists/list.h"

#include "core/lists/list_fixture.h"

namespace ko::test {
namespace {

using ::testing::ElementsAre;

class PlainListTest : public ListFixture {
 protected:
  ModelList Names() {
    // Item 2 has no name and only a rank, and the plain and wide names of item 4 differ, so a
    // match must read the attribute it was asked for.
    return {session(), {{"Abc", 5}, {std::nullopt, 6}, {"ab", 7}, {"Zed", 5, u"Zoë"}}};
  }
};

TEST_F(PlainListTest, AListThatOnlyGoesForwardsCanBeWalkedBackAndCounted) {
  ModelList list = Names();
  EXPECT_THAT(Walk(list, Movement::kLast), ElementsAre(4, 3, 2, 1));
  EXPECT_EQ(list.Current(), 1U);

  ASSERT_OK(list.GoTo(3));
  list.item(3).destroyed = true;
  EXPECT_THAT(list.Count(), IsOkAndHolds(3));
  EXPECT_THAT(list.Prev(), IsOkAndHolds(2));

  List empty(session());
  EXPECT_THAT(empty.Last(), IsOkAndHolds(kNoItem));
  EXPECT_THAT(empty.Count(), IsOkAndHolds(0));
  EXPECT_EQ(empty.Destroy(), ApiError::kNotPermitted);
}

TEST_F(PlainListTest, MatchScansPastUnreadableItemsAndAMissStaysPut) {
  const std::string zoe = ModelList::Utf16Bytes(u"ZOË");
  const std::string abc = ModelList::Utf16Bytes(u"abc");
  const MatchCase cases[] = {
      {KO_ATTR_NAME, "AB", 0, 1},
      {KO_ATTR_NAME, "AB", KO_MATCH_EXACT, 3},
      {KO_ATTR_NAME, "AB", KO_MATCH_FROM_CURRENT, 3},
      {KO_ATTR_NAME, "Abcd", KO_MATCH_PREFIX, kNoItem},
      {KO_ATTR_UNICODE_NAME, zoe, KO_MATCH_EXACT, 4},
      {KO_ATTR_UNICODE_NAME, abc, KO_MATCH_EXACT, 1},
      {kRankAttribute, 5U, KO_MATCH_FROM_CURRENT, 4},
      {kRankAttribute, 6U, KO_MATCH_FROM_CURRENT, 2},
      {kRankAttribute, 5U, KO_MATCH_PREFIX, kNoItem},
      {KO_ATTR_CURRENT_ITEM, 99U, 0, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    ModelList list = Names();
    ASSERT_OK(list.GoTo(2));
    EXPECT_THAT(list.Match(c.id, c.value, c.flags), IsOkAndHolds(c.found));
    EXPECT_EQ(list.Current(), c.found != kNoItem ? c.found : 2);
  }
}

TEST_F(PlainListTest, AFailedMoveIsNotTheEndOfTheList) {
  ModelList list = Names();
  ASSERT_OK(list.GoTo(2));
  // The fault is set after GoTo, so the list already stands on item 2.
  list.FailAt(3);
  EXPECT_THAT(list.Count(), FailsWith(ApiError::kLockTimeout));
  EXPECT_THAT(list.Match(KO_ATTR_NAME, "Zed", 0), FailsWith(ApiError::kLockTimeout));
  EXPECT_THAT(list.Prev(), FailsWith(ApiError::kLockTimeout));
  EXPECT_EQ(list.Current(), 2U);
  EXPECT_THAT(list.Last(), FailsWith(ApiError::kLockTimeout));
}

}  // namespace
}  // namespace ko::test

#include "core/lists/extended_view.h"

#include <array>
#include <chrono>
#include <future>

#include "core/api_lock.h"
#include "core/lists/list_fixture.h"
#include "ko/message_attributes.h"

namespace ko::test {
namespace {

using ::testing::ElementsAre;

constexpr KoSortField kByName = {KO_ATTR_NAME, KO_SORT_ASCENDING};
constexpr KoSortField kByFallingRank = {kRankAttribute, KO_SORT_DESCENDING};

uint32_t KeepOddRanks(List& inner) { return *inner.GetNumber(kRankAttribute) % 2; }

class ViewTest : public ListFixture {
 protected:
  ExtendedView& View(
      std::vector<ModelItem> items = {
          {"pear", 1}, {"Fig", 2}, {"apple", 3}, {"fig", 5}, {std::nullopt, 4}, {"PEAR", 1}}) {
    auto list = std::make_unique<ModelList>(session(), std::move(items));
    inner_ = list.get();
    view_ = std::make_unique<ExtendedView>(std::move(list));
    return *view_;
  }

  ModelList* inner_ = nullptr;
  std::unique_ptr<ExtendedView> view_;
};

TEST_F(ViewTest, SortsBySeveralFieldsAndKeepsEqualRowsInTheInnerOrder) {
  ExtendedView& view = View();
  EXPECT_THAT(Walk(view), ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_THAT(view.Locate(2), IsOkAndHolds(kNoItem));

  ASSERT_OK(view.SetSortFields(std::array{kByName, kByFallingRank}));
  EXPECT_THAT(Walk(view, Movement::kLast), ElementsAre(6, 1, 2, 4, 3, 5));
  ASSERT_OK(view.SetSortFields(std::array{kByName}));
  EXPECT_THAT(Walk(view), ElementsAre(5, 3, 2, 4, 1, 6));

  ASSERT_OK(view.SetColumns(std::array{kRankAttribute}));
  EXPECT_EQ(view.SetColumns(std::array{KO_ATTR_NAME_SIZE, 0x30000001U}), ApiError::kBadColumn);
  EXPECT_EQ(view.SetSortFields(std::array{KoSortField{0x30000001, 1}}), ApiError::kBadColumn);
  EXPECT_THAT(view.Locate(1), IsOkAndHolds(3));
  EXPECT_THAT(view.GetText(KO_ATTR_NAME), IsOkAndHolds("apple"));
  EXPECT_THAT(view.Locate(99), IsOkAndHolds(6));

  ASSERT_OK(view.SetSortFields({}));
  EXPECT_THAT(Walk(view), ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST_F(ViewTest, SortsUtf16ColumnsByWholeCharacters) {
  ExtendedView& view = View({{"", 0, u"ac"}, {"", 0, u"Ā"}, {"", 0, u"AB"}});
  ASSERT_OK(view.SetSortFields(std::array{KoSortField{KO_ATTR_UNICODE_NAME, KO_SORT_ASCENDING}}));
  EXPECT_THAT(Walk(view), ElementsAre(3, 1, 2));
  EXPECT_THAT(view.Match(KO_ATTR_UNICODE_NAME, ModelList::Utf16Bytes(u"AC"), 0), IsOkAndHolds(1));
}

TEST_F(ViewTest, BringsHeaderTextsIntoTheSessionsCodePage) {
  // Each item's rank is the code page of its header.
  struct Messages : ModelList {
    using ModelList::ModelList;
    ApiResult<AttributeValue> GetAttribute(AttributeId id) override {
      return ModelList::GetAttribute(id == KO_ATTR_HEADER_CODE_PAGE ? kRankAttribute : id);
    }
  };
  ExtendedView view(std::make_unique<Messages>(
      session(), std::vector<ModelItem>{{"\xE9", 437}, {"\xE9", 1252}}, KO_OBJECT_MESSAGE));
  ASSERT_OK(view.SetSortFields(std::array{kByName}));
  EXPECT_THAT(view.Match(KO_ATTR_NAME, "\x82", 0), IsOkAndHolds(2));
}

TEST_F(ViewTest, MatchesInItsOwnOrder) {
  ExtendedView& view = View();
  ASSERT_OK(view.SetSortFields(std::array{kByName, kByFallingRank}));
  EXPECT_THAT(view.Match(KO_ATTR_NAME, "FIG", 0), IsOkAndHolds(4));
  EXPECT_THAT(view.Match(KO_ATTR_NAME, "pe", 0), IsOkAndHolds(kNoItem));
  EXPECT_THAT(view.Next(), IsOkAndHolds(2));
  EXPECT_THAT(view.Match(KO_ATTR_NAME, "fig", KO_MATCH_FROM_CURRENT), IsOkAndHolds(2));
  EXPECT_THAT(view.Match(kRankAttribute, 5U, KO_MATCH_FROM_CURRENT), IsOkAndHolds(kNoItem));
  EXPECT_THAT(view.Match(kRankAttribute, 5U, 0), IsOkAndHolds(4));
  EXPECT_THAT(view.Match(KO_ATTR_NAME, "pe", KO_MATCH_PREFIX), IsOkAndHolds(1));
  EXPECT_THAT(view.Match(KO_ATTR_NAME, "b", KO_MATCH_NEAREST), IsOkAndHolds(4));
  EXPECT_THAT(view.Match(KO_ATTR_NAME, "z", KO_MATCH_NEAREST), IsOkAndHolds(1));
  EXPECT_THAT(view.GoTo(3), IsOkAndHolds(3));
  EXPECT_THAT(view.Prev(), IsOkAndHolds(5));
}

TEST_F(ViewTest, TheFilterRunsOutsideTheApiLockAndCannotMoveTheView) {
  ExtendedView& view = View();
  std::vector<std::future<void>> other_threads;
  ASSERT_OK(view.SetCriteriaFunc([&](List& inner) {
    other_threads.push_back(std::async(std::launch::async, [] { const ApiLock lock; }));
    EXPECT_EQ(other_threads.back().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_THAT(view.First(), FailsWith(ApiError::kFailed));
    EXPECT_EQ(view.SetCriteriaFunc({}), ApiError::kFailed);
    return KeepOddRanks(inner);
  }));
  const ApiLock lock;
  EXPECT_THAT(Walk(view, Movement::kLast), ElementsAre(6, 4, 3, 1));
  EXPECT_THAT(view.Count(), IsOkAndHolds(4));
  EXPECT_EQ(other_threads.size(), 6U);
}

TEST_F(ViewTest, AStoppedGatheringKeepsItsRowsAndAFailedOneIsTriedAgain) {
  ExtendedView& view = View();
  ASSERT_OK(view.SetSortFields(std::array{kByFallingRank}));
  ASSERT_OK(view.SetCriteriaFunc(
      [](List& inner) { return inner.Current() == 4 ? KO_ROW_STOP : KO_ROW_KEEP; }));
  inner_->FailAt(3);
  EXPECT_THAT(view.Count(), FailsWith(ApiError::kLockTimeout));
  inner_->FailAt(kNoItem);
  EXPECT_THAT(view.First(), FailsWith(ApiError::kStopped));
  EXPECT_THAT(Walk(view), ElementsAre(3, 2, 1));
}

TEST_F(ViewTest, FollowsAddedChangedAndDroppedRows) {
  ExtendedView& view = View();
  ASSERT_OK(view.SetCriteriaFunc(KeepOddRanks));
  ASSERT_THAT(Walk(view), ElementsAre(1, 3, 4, 6));
  inner_->item(2).rank = 7;
  ASSERT_OK(view.SyncRows(std::array{2U, 3U, 5U}, KO_SYNC_ADD));
  EXPECT_THAT(Walk(view), ElementsAre(1, 3, 4, 6, 2));
  EXPECT_EQ(view.SyncRows(std::array{9U}, KO_SYNC_ADD), ApiError::kFailed);
  EXPECT_EQ(view.SyncRows(std::array{5U}, KO_SYNC_DROP), ApiError::kFailed);

  ASSERT_OK(view.SetSortFields(std::array{kByFallingRank}));
  ASSERT_OK(view.Create({.position = 3, .name = "plum"}));
  ASSERT_THAT(view.Prev(), IsOkAndHolds(3));
  ASSERT_OK(view.SetAttribute(kRankAttribute, 9U));
  EXPECT_THAT(view.Next(), IsOkAndHolds(2));
  EXPECT_THAT(Walk(view), ElementsAre(3, 2, 4, 7, 1, 6));

  ASSERT_THAT(view.Locate(2), IsOkAndHolds(4));
  ASSERT_OK(view.SyncRows(std::array{4U}, KO_SYNC_DROP));
  EXPECT_THAT(view.Next(), IsOkAndHolds(7));
  ASSERT_OK(view.SyncRows(std::array{3U, 6U}, KO_SYNC_DROP));
  EXPECT_THAT(Walk(view, Movement::kNext), ElementsAre(1));

  ASSERT_OK(view.Refresh());
  EXPECT_THAT(Walk(view), ElementsAre(3, 2, 4, 7, 1, 6));

  ASSERT_OK(view.Create({.position = 2, .name = "left out at first"}));
  ASSERT_OK(view.SetAttribute(kRankAttribute, 11U));
  EXPECT_THAT(Walk(view), ElementsAre(8, 3, 2, 4, 7, 1, 6));
}

TEST_F(ViewTest, NeverDestroysAnItemThatItHides) {
  ExtendedView& view = View();
  ASSERT_OK(view.SetCriteriaFunc(KeepOddRanks));
  ASSERT_THAT(view.First(), IsOkAndHolds(1));
  ASSERT_OK(view.Destroy());
  ASSERT_EQ(inner_->Current(), 2U);
  EXPECT_EQ(view.Destroy(), ApiError::kFailed);
  EXPECT_THAT(view.Next(), IsOkAndHolds(3));
  EXPECT_THAT(Walk(*inner_), ElementsAre(2, 3, 4, 5, 6));

  ASSERT_OK(view.GoTo(5));
  EXPECT_THAT(view.Next(), FailsWith(ApiError::kFailed));
}

}  // namespace
}  // namespace ko::test

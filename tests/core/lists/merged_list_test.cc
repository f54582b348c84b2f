/*
 * Checks that several lists sorted by name behave as one sorted list. MergedByName supplies the
 * two things the merging needs: which of two current items comes first, and how to bring the other
 * sub-lists to the same name after a search. Folders are dealt at random among parents while
 * model_ records the expected order, and the walks are compared with it. Two further tests look at
 * the sub-lists themselves, for refreshing and for failures.
 */
#include "core/lists/merged_list.h"

#include <random>

#include "core/lists/list_fixture.h"

namespace ko::test {
namespace {

using ::testing::ElementsAre;

class MergedByName : public MergedList {
 public:
  using MergedList::SubLists;

  MergedByName(Session& session, SubLists lists, size_t create_target = 0)
      : MergedList(session, KO_OBJECT_COMBINED_BOARDS, std::move(lists), create_target) {}

 protected:
  ApiResult<bool> Precedes(List& a, List& b) override {
    // Both lists must stand on items with readable names, since the results are used without a
    // check.
    return *a.GetText(KO_ATTR_NAME) < *b.GetText(KO_ATTR_NAME);
  }

  ApiError AlignSubLists(List& found, AttributeId id, const AttributeInput& value) override {
    // When the search was by another attribute, the name to align to is read from the item that
    // was found.
    const std::string name(id == KO_ATTR_NAME ? value.Text() : *found.GetText(KO_ATTR_NAME));
    for (const auto& list : sub_lists()) {
      if (list.get() == &found) continue;
      KO_ASSIGN_OR_RETURN(const ItemId item, list->Match(KO_ATTR_NAME, name, KO_MATCH_NEAREST));
      // The answer is passed to GoTo even when it is kNoItem, because a miss in Match can leave a
      // list where it stood before.
      KO_RETURN_IF_ERROR(list->GoTo(item));
    }
    return ApiError::kOk;
  }
};

class MergedListTest : public ListFixture {
 protected:
  // Deals `count` folders, in name order, among the children of `parents` new folders.
  std::unique_ptr<MergedByName> DealFolders(size_t parents, int count) {
    for (size_t i = 0; i < parents; ++i) parents_.push_back(AddFolder("P" + std::to_string(i)));
    for (int i = 0; i < count; ++i) {
      // Names run F100, F101 and so on, all of one length, so the order of creation is also the
      // order by name and model_ needs no sorting.
      model_.push_back(AddFolder(NameAt(model_.size()), parents_[random_() % parents]));
    }
    MergedByName::SubLists lists;
    for (const RecordId parent : parents_) lists.push_back(OpenChildren(session(), parent));
    return std::make_unique<MergedByName>(session(), std::move(lists));
  }

  static std::string NameAt(size_t place) { return "F" + std::to_string(100 + place); }

  std::mt19937 random_{11};
  std::vector<RecordId> parents_;
  std::vector<ItemId> model_;
};

class MergedWalkTest : public MergedListTest, public testing::WithParamInterface<size_t> {};

TEST_P(MergedWalkTest, AgreesWithOneSortedListAlsoWhenTheWalkTurnsRound) {
  const auto list = DealFolders(GetParam(), 9);
  EXPECT_THAT(list->Count(), IsOkAndHolds(model_.size()));
  ASSERT_EQ(Walk(*list), model_);
  // The step past the end does not move the list, so after the walk it still stands on the last
  // item.
  size_t at = model_.size() - 1;
  for (int round = 0; round < 600; ++round) {
    const auto action = random_() % 20;
    const size_t target = random_() % model_.size();
    if (action < 8) {
      ASSERT_THAT(list->Next(), IsOkAndHolds(at + 1 < model_.size() ? model_[++at] : kNoItem));
    } else if (action < 16) {
      ASSERT_THAT(list->Prev(), IsOkAndHolds(at > 0 ? model_[--at] : kNoItem));
    } else if (action == 16) {
      ASSERT_THAT(list->Last(), IsOkAndHolds(model_[at = model_.size() - 1]));
    } else if (action == 17) {
      // The assignment inside the index moves the model to the target along with the list.
      ASSERT_THAT(list->GoTo(model_[target]), IsOkAndHolds(model_[at = target]));
    } else if (action == 18) {
      ASSERT_THAT(list->Match(KO_ATTR_NAME, NameAt(target), KO_MATCH_NEAREST),
                  IsOkAndHolds(model_[at = target]));
    } else {
      // "G" comes after all the F names and is not among them. The miss must not move the merged
      // list, which the text check below shows by still using the old `at`.
      ASSERT_THAT(list->Match(KO_ATTR_NAME, "G", KO_MATCH_EXACT), IsOkAndHolds(kNoItem));
    }
    ASSERT_THAT(list->GetText(KO_ATTR_NAME), IsOkAndHolds(NameAt(at)));
  }
}

INSTANTIATE_TEST_SUITE_P(SubLists, MergedWalkTest, testing::Values(1, 2, 5));

TEST_F(MergedListTest, RefreshReachesEverySubList) {
  const auto list = DealFolders(2, 4);
  List& first = list->CurrentSubList();
  ASSERT_OK(list->Count());
  do {
    // Stepping on until the other sub-list is current means that the refresh has to reach one list
    // that is current and one that is not. The check for kNoItem ends the test if the walk runs
    // out first.
    ASSERT_THAT(list->Next(), IsOkAndHolds(testing::Ne(kNoItem)));
  } while (&list->CurrentSubList() == &first);
  EXPECT_THAT(list->Refresh(), IsOkAndHolds(true));
  EXPECT_EQ(first.CachedCount(), std::nullopt);
  EXPECT_EQ(list->CurrentSubList().CachedCount(), std::nullopt);
}

TEST_F(MergedListTest, ASubListsFailureIsTheAnswerAndMovesNothing) {
  MergedByName::SubLists lists;
  lists.push_back(std::make_unique<ModelList>(session(), std::vector<ModelItem>{{"A"}, {"C"}}));
  lists.push_back(std::make_unique<ModelList>(session(), std::vector<ModelItem>{{"B"}, {"D"}}));
  // The reference stays valid after the vector is moved, because the list itself is owned through
  // a pointer and does not change its address.
  auto& second = dynamic_cast<ModelList&>(*lists[1]);
  MergedByName list(session(), std::move(lists), 1);
  ASSERT_OK(list.First());
  ASSERT_OK(list.Next());

  // The merged list stands on B, item 1 of the second list. The next answer would be C from the
  // first list, but choosing it means comparing it with D, and reaching D now fails.
  second.FailAt(2);
  EXPECT_THAT(list.Next(), FailsWith(ApiError::kLockTimeout));
  EXPECT_THAT(list.Last(), FailsWith(ApiError::kLockTimeout));
  EXPECT_THAT(list.GetText(KO_ATTR_NAME), IsOkAndHolds("B"));
  second.FailAt(kNoItem);
  // C follows once the fault is lifted, so the failed moves skipped nothing.
  ASSERT_OK(list.Next());
  EXPECT_THAT(list.GetText(KO_ATTR_NAME), IsOkAndHolds("C"));

  ASSERT_OK(list.Create({.name = "E"}));
  // The create target is list 1, so E became its third item, while list 0 still has only two.
  EXPECT_THAT(list.ReachesBySteps(0, 3), IsOkAndHolds(false));
  EXPECT_THAT(list.ReachesBySteps(1, 3), IsOkAndHolds(true));
  EXPECT_THAT(Walk(second), ElementsAre(1, 2, 3));
}

}  // namespace
}  // namespace ko::test

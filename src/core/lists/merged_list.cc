#include "core/lists/merged_list.h"

namespace ko {
namespace {

// A sub-list that reaches no item stands on none, and so drops out of the merge.
ApiError MoveOrDropOut(List& sub_list, Movement movement) {
  KO_ASSIGN_OR_RETURN(const ItemId item, sub_list.Move(movement));
  return item != kNoItem ? ApiError::kOk : sub_list.GoTo(kNoItem).status();
}

}  // namespace

// Puts every sub-list back where it stood, unless a move has chosen one.
class MergedList::SavedPositions {
 public:
  explicit SavedPositions(MergedList& merged) : merged_(merged) {
    for (const auto& sub_list : merged.sub_lists_) items_.push_back(sub_list->Current());
  }
  SavedPositions(const SavedPositions&) = delete;
  SavedPositions& operator=(const SavedPositions&) = delete;

  ~SavedPositions() {
    for (size_t i = 0; i < items_.size(); ++i) {
      List& sub_list = *merged_.sub_lists_[i];
      // The failure that brought us here is the answer.
      if (sub_list.Current() != items_[i]) IgnoreFailure(sub_list.GoTo(items_[i]));
    }
  }

  ApiResult<ItemId> StayIfChosen(const ApiResult<Choice>& choice) {
    KO_RETURN_IF_ERROR(choice);
    if (!*choice) return kNoItem;
    items_.clear();
    merged_.current_ = **choice;
    return merged_.Current();
  }

 private:
  MergedList& merged_;
  std::vector<ItemId> items_;
};

ApiResult<ItemId> MergedList::Move(Movement movement) {
  SavedPositions saved(*this);
  return saved.StayIfChosen(IsForward(movement) ? StepForward(movement) : StepBack(movement));
}

ApiResult<MergedList::Choice> MergedList::StepForward(Movement movement) {
  if (movement == Movement::kNext && Current() != kNoItem) {
    KO_RETURN_IF_ERROR(MoveOrDropOut(CurrentSubList(), Movement::kNext));
  } else {
    for (const auto& list : sub_lists_) KO_RETURN_IF_ERROR(MoveOrDropOut(*list, Movement::kFirst));
  }
  return Choose(movement);
}

// Every sub-list looks one item back. The one that sees the latest stays there, and the others
// return to their places, which still follow it.
ApiResult<MergedList::Choice> MergedList::StepBack(Movement movement) {
  std::vector<ItemId> places;
  for (const auto& list : sub_lists_) {
    places.push_back(movement == Movement::kLast ? kNoItem : list->Current());
    KO_RETURN_IF_ERROR(
        MoveOrDropOut(*list, places.back() == kNoItem ? Movement::kLast : Movement::kPrev));
  }
  KO_ASSIGN_OR_RETURN(const Choice choice, Choose(movement));
  for (size_t i = 0; i < sub_lists_.size(); ++i) {
    if (i != choice) KO_RETURN_IF_ERROR(sub_lists_[i]->GoTo(places[i]));
  }
  return choice;
}

// The sub-list whose item comes soonest in that direction. Among equals the current one stays.
ApiResult<MergedList::Choice> MergedList::Choose(Movement movement) {
  Choice best;
  if (Current() != kNoItem) best = current_;
  for (size_t i = 0; i < sub_lists_.size(); ++i) {
    List& rival = *sub_lists_[i];
    if (i == current_ || rival.Current() == kNoItem) continue;
    if (best) {
      List& leader = *sub_lists_[*best];
      KO_ASSIGN_OR_RETURN(const bool sooner,
                          IsForward(movement) ? Precedes(rival, leader) : Precedes(leader, rival));
      if (!sooner) continue;
    }
    best = i;
  }
  return best;
}

ApiResult<ItemId> MergedList::GoTo(ItemId item) {
  if (sub_lists_.size() == 1) return CurrentSubList().GoTo(item);
  SavedPositions saved(*this);
  return saved.StayIfChosen(MatchInAny(KO_ATTR_RECORD_ID, item, KO_MATCH_EXACT));
}

ApiResult<ItemId> MergedList::Match(AttributeId id, const AttributeInput& value, MatchFlags flags) {
  if (id == KO_ATTR_CURRENT_ITEM) return GoTo(value.Number());
  SavedPositions saved(*this);
  return saved.StayIfChosen(MatchInAny(id, value, flags));
}

ApiResult<MergedList::Choice> MergedList::MatchInAny(AttributeId id, const AttributeInput& value,
                                                     MatchFlags flags) {
  for (size_t i = 0; i < sub_lists_.size(); ++i) {
    KO_ASSIGN_OR_RETURN(const ItemId found, sub_lists_[i]->Match(id, value, flags));
    if (found == kNoItem) continue;
    KO_RETURN_IF_ERROR(AlignSubLists(*sub_lists_[i], id, value));
    // After a looser search, another sub-list may stand on an earlier match.
    return flags == KO_MATCH_EXACT ? ApiResult<Choice>(i) : Choose(Movement::kFirst);
  }
  return Choice();
}

ApiResult<uint32_t> MergedList::Count() {
  uint32_t sum = 0;
  for (const auto& list : sub_lists_) {
    KO_ASSIGN_OR_RETURN(const uint32_t count, list->Count());
    sum += count;
  }
  return sum;
}

ApiResult<AttributeValue> MergedList::GetAttribute(AttributeId id) {
  return CurrentSubList().GetAttribute(id);
}

ApiError MergedList::SetAttribute(AttributeId id, const AttributeInput& value) {
  return CurrentSubList().SetAttribute(id, value);
}

ApiResult<bool> MergedList::Refresh() {
  bool any = false;
  for (const auto& list : sub_lists_) {
    KO_ASSIGN_OR_RETURN(const bool refreshed, list->Refresh());
    any = any || refreshed;
  }
  return any;
}

ApiError MergedList::Create(const NewItem& item) {
  // With a recipient list as the source, it is our current item that is added, to that message.
  const bool addressing = item.source != nullptr && item.source->GetType() == KO_OBJECT_RECIPIENTS;
  return sub_lists_[addressing ? current_ : create_target_]->Create(item);
}

ApiResult<bool> MergedList::ReachesBySteps(size_t sub_list, ItemId item) {
  List& list = *sub_lists_[sub_list];
  const SavedPosition saved(list);
  KO_ASSIGN_OR_RETURN(const ItemId found, list.FindItem([&] { return list.Current() == item; }));
  return found != kNoItem;
}

}  // namespace ko

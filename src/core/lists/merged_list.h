// Several sorted lists shown as one, in an order that a derived class supplies.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core/lists/list.h"

namespace ko {

// The current item is that of the current sub-list, which also answers for its attributes. Every
// other sub-list stands on its first item after that one, or on `kNoItem` when it has none left.
class MergedList : public List {
 public:
  ApiResult<ItemId> Move(Movement movement) override;
  ApiResult<ItemId> GoTo(ItemId item) override;
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;
  ItemId Current() const override { return CurrentSubList().Current(); }
  ApiResult<uint32_t> Count() override;
  ApiError ErrorAtEnd() const override { return ApiError::kFailed; }

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  ApiResult<bool> Refresh() override;
  StoreFileId RecordClass() const override { return CurrentSubList().RecordClass(); }

  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override { return CurrentSubList().Destroy(); }

  List& CurrentSubList() const { return *sub_lists_[current_]; }

  // Whether that sub-list's walk passes the item. The sub-list stays where it is.
  ApiResult<bool> ReachesBySteps(size_t sub_list, ItemId item);

 protected:
  using SubLists = std::vector<std::unique_ptr<List>>;

  // There is at least one sub-list. New items go to the one at `create_target`.
  MergedList(Session& session, ObjectType type, SubLists sub_lists, size_t create_target = 0)
      : List(session, type), sub_lists_(std::move(sub_lists)), create_target_(create_target) {}

  const SubLists& sub_lists() const { return sub_lists_; }

  // Whether the current item of `a` sorts before that of `b`. Both stand on an item.
  virtual ApiResult<bool> Precedes(List& a, List& b) = 0;

  // `found` has just matched `value` for the attribute `id`, which is KO_ATTR_RECORD_ID after a
  // `GoTo`. Puts each other sub-list on its first item from there on, or on `kNoItem`.
  virtual ApiError AlignSubLists(List& found, AttributeId id, const AttributeInput& value) = 0;

 private:
  class SavedPositions;
  using Choice = std::optional<size_t>;

  ApiResult<Choice> StepForward(Movement movement);
  ApiResult<Choice> StepBack(Movement movement);
  ApiResult<Choice> Choose(Movement movement);
  ApiResult<Choice> MatchInAny(AttributeId id, const AttributeInput& value, MatchFlags flags);

  SubLists sub_lists_;
  size_t create_target_;
  size_t current_ = 0;
};

}  // namespace ko

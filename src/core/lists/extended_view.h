// A list that shows the items of another, filtered by a procedure of the caller's and sorted by
// attributes. With neither it holds no rows and passes everything through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "core/lists/list.h"
#include "core/lists/view_table.h"

namespace ko {

// Judges the item that the inner list stands on, with one of the KO_ROW_ answers. It runs outside
// the API lock, and meanwhile whatever would move or change the view fails.
using RowCriteriaFunction = std::function<uint32_t(List& inner)>;

// The rows are gathered at the first use after a change of the filter or the columns, or after a
// refresh. In between, only `SyncRows` tells them of changes made through other handles.
class ExtendedView : public List {
 public:
  explicit ExtendedView(std::unique_ptr<List> inner);

  ApiError SetColumns(std::span<const AttributeId> ids);
  ApiError AddColumns(std::span<const AttributeId> ids);
  ApiError SetSortFields(std::span<const KoSortField> fields);
  // An empty function ends the filtering.
  ApiError SetCriteriaFunc(RowCriteriaFunction criteria);
  // `operations` are KO_SYNC_ bits. An added item becomes current.
  ApiError SyncRows(std::span<const ItemId> items, uint32_t operations);

  // Goes to the row at that place, or to the last. A view that holds no rows reaches none.
  ApiResult<ItemId> Locate(uint32_t place);
  // A step fails while the current item is not among the rows.
  ApiResult<ItemId> Move(Movement movement) override;
  ApiResult<ItemId> GoTo(ItemId item) override;
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;
  ApiResult<uint32_t> Count() override;
  ApiResult<bool> Refresh() override;

  ApiError Create(const NewItem& item) override;
  // Never deletes an item that the view hides.
  ApiError Destroy() override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  ApiError SetBinaryAttr(AttributeId id, ByteView value) override;

  List& Target() override { return *inner_; }
  uint32_t Capacity() override { return inner_->Capacity(); }
  ApiResult<AttributeValue> GetAttribute(AttributeId id) override {
    return inner_->GetAttribute(id);
  }
  ApiResult<AttributeValue> QueryAttribute(AttributeId id,
                                           const AttributeInput& argument) override {
    return inner_->QueryAttribute(id, argument);
  }
  ApiResult<uint32_t> GetAttrSize(AttributeId id) override { return inner_->GetAttrSize(id); }
  ValueType ValueTypeOf(AttributeId id) const override { return inner_->ValueTypeOf(id); }
  ApiResult<bool> MaySet(AttributeId id) override { return inner_->MaySet(id); }

 private:
  enum class Pending : uint8_t { kNothing, kSort, kGather };
  enum class Standing : uint8_t {
    kUnknown,   // on the inner list's current item, wherever its row is
    kOnRow,     // on the row at `place_`
    kBeforeRow  // where a row was removed, just before the one now at `place_`
  };

  bool HoldsRows() const { return criteria_ != nullptr || table_.HasSortFields(); }
  ApiError CheckIdle() const { return in_criteria_ ? ApiError::kFailed : ApiError::kOk; }
  void ReleaseRows();
  ApiError Resync(Movement gather_from = Movement::kFirst);
  ApiError Gather(Movement from);
  uint32_t AskCriteria();

  ApiError FindRowPosition();
  ApiResult<ItemId> StandOnRow(size_t place);
  ApiResult<ItemId> FollowInner(ApiResult<ItemId> reached);
  ApiResult<ItemId> StepAmongRows(Movement movement);

  ApiError AddRow(ItemId item);
  ApiError DropRow(ItemId item);

  std::unique_ptr<List> inner_;
  ViewTable table_;
  RowCriteriaFunction criteria_;
  bool in_criteria_ = false;
  Pending pending_ = Pending::kNothing;
  Standing standing_ = Standing::kUnknown;
  size_t place_ = 0;
};

}  // namespace ko

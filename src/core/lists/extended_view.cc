/*
 * Keeps a table of rows over an inner list and moves the two together, since attributes are read
 * from the item the inner list stands on. Changes of columns, sorting or criteria leave work
 * pending, and Resync gathers and sorts before the rows are next used. `standing_` and `place_`
 * tie the current item to a row; when the tie is unknown, FindRowPosition restores it from the
 * inner list. While the criteria function runs, `in_criteria_` makes calls that would move or
 * change the view fail.
 */
#include "core/lists/extended_view.h"

#include <algorithm>
#include <utility>

#include "core/api_lock.h"

namespace ko {

// The base reads from `inner` before the pointer is moved into `inner_`, and `table_` is then
// built on the list that `inner_` owns. The members must stay declared in that order.
ExtendedView::ExtendedView(std::unique_ptr<List> inner)
    : List(inner->GetSession(), KO_OBJECT_VIEW, inner->RecordClass()),
      inner_(std::move(inner)),
      table_(*inner_) {
  SetCurrentItem(inner_->Current());
}

ApiError ExtendedView::SetColumns(std::span<const AttributeId> ids) {
  KO_RETURN_IF_ERROR(CheckIdle());
  KO_RETURN_IF_ERROR(table_.SetColumns(ids));
  ReleaseRows();
  return ApiError::kOk;
}

ApiError ExtendedView::AddColumns(std::span<const AttributeId> ids) {
  KO_RETURN_IF_ERROR(CheckIdle());
  return table_.AddColumns(ids);
}

ApiError ExtendedView::SetSortFields(std::span<const KoSortField> fields) {
  KO_RETURN_IF_ERROR(CheckIdle());
  const bool held_rows = HoldsRows();
  const bool was_sorted = table_.HasSortFields();
  KO_RETURN_IF_ERROR(table_.SetSortFields(fields));
  // Ending a sort releases the rows because, once sorted, they no longer show the inner list's
  // order. Starting one when no rows were held needs a gathering first. Replacing one sort by
  // another, or sorting filtered rows, can reuse the rows there are.
  if (fields.empty() ? was_sorted : !held_rows) {
    ReleaseRows();
  } else if (!fields.empty()) {
    // The maximum keeps a pending gathering from being reduced to a mere sort, so the order of the
    // Pending values matters.
    pending_ = std::max(pending_, Pending::kSort);
  }
  return ApiError::kOk;
}

ApiError ExtendedView::SetCriteriaFunc(RowCriteriaFunction criteria) {
  KO_RETURN_IF_ERROR(CheckIdle());
  criteria_ = std::move(criteria);
  ReleaseRows();
  return ApiError::kOk;
}

ApiResult<bool> ExtendedView::Refresh() {
  KO_RETURN_IF_ERROR(CheckIdle());
  ReleaseRows();
  return inner_->Refresh();
}

void ExtendedView::ReleaseRows() {
  table_.ReleaseRows();
  pending_ = Pending::kGather;
  standing_ = Standing::kUnknown;
}

// Does what earlier changes have left pending. Every use of the rows starts here.
ApiError ExtendedView::Resync(Movement gather_from) {
  KO_RETURN_IF_ERROR(CheckIdle());
  if (!HoldsRows()) return ApiError::kOk;
  if (pending_ == Pending::kGather) KO_RETURN_IF_ERROR(Gather(gather_from));
  if (pending_ == Pending::kSort) {
    // Sorting moves rows about, so a place remembered from before could belong to another item.
    standing_ = Standing::kUnknown;
    KO_RETURN_IF_ERROR(table_.Sort());
    pending_ = Pending::kNothing;
  }
  return ApiError::kOk;
}

// The rows of a gathering that the caller stops are kept; those of one that fails are not.
ApiError ExtendedView::Gather(Movement from) {
  table_.ReleaseRows();
  // The callback ends the walk by returning true. An item as the result therefore means that the
  // criteria stopped it, and kNoItem that it ran to the end.
  const ApiResult<ItemId> stopped_at = inner_->FindItem(
      [&] {
        const uint32_t answer = AskCriteria();
        if (answer == KO_ROW_KEEP && inner_->Current() != kNoItem) table_.AppendRow();
        return answer == KO_ROW_STOP;
      },
      from);
  // The current item may be gone, which the next step finds out.
  IgnoreFailure(inner_->GoTo(Current()));
  KO_RETURN_IF_ERROR(stopped_at);
  // A walk from the last item appends the rows backwards, so they are turned round before the
  // sort.
  if (from == Movement::kLast) table_.ReverseArrival();
  // This is set before a stop is reported, so the next use sorts the rows that were kept instead
  // of asking the criteria about them all again.
  pending_ = Pending::kSort;
  return *stopped_at != kNoItem ? ApiError::kStopped : ApiError::kOk;
}

uint32_t ExtendedView::AskCriteria() {
  if (!criteria_) return KO_ROW_KEEP;
  in_criteria_ = true;
  // The lambda's scope ends the lock release before `in_criteria_` is cleared, so no other thread
  // can take the lock and find the view idle while the function still runs.
  const uint32_t answer = [this] {
    const ApiLockRelease unlocked;
    return criteria_(*inner_);
  }();
  in_criteria_ = false;
  return answer;
}

ApiResult<ItemId> ExtendedView::Move(Movement movement) {
  // A move to the last item gathers from the end, so that criteria which stop early leave the rows
  // nearest to it.
  KO_RETURN_IF_ERROR(Resync(movement == Movement::kLast ? Movement::kLast : Movement::kFirst));
  if (!HoldsRows()) return FollowInner(inner_->Move(movement));
  if (movement == Onward(movement)) return StepAmongRows(movement);
  if (table_.size() == 0) return SetCurrentItem(kNoItem);
  return StandOnRow(movement == Movement::kFirst ? 0 : table_.size() - 1);
}

ApiResult<ItemId> ExtendedView::StepAmongRows(Movement movement) {
  KO_RETURN_IF_ERROR(FindRowPosition());
  if (table_.size() == 0) return SetCurrentItem(kNoItem);
  if (movement == Movement::kPrev) return place_ == 0 ? kNoItem : StandOnRow(place_ - 1);
  // If B is removed from A, B, C while the view stands on it, `place_` stays 1 but now belongs to
  // C. The next step must go to 1 itself, not to 2, while a step back goes to A at 0 in either
  // case.
  const size_t next = standing_ == Standing::kBeforeRow ? place_ : place_ + 1;
  return next < table_.size() ? StandOnRow(next) : kNoItem;
}

ApiResult<ItemId> ExtendedView::Locate(uint32_t place) {
  KO_RETURN_IF_ERROR(Resync());
  if (!HoldsRows()) return kNoItem;
  if (table_.size() == 0) return SetCurrentItem(kNoItem);
  return StandOnRow(std::min<size_t>(place, table_.size() - 1));
}

ApiError ExtendedView::FindRowPosition() {
  if (standing_ != Standing::kUnknown) return ApiError::kOk;
  const std::optional<size_t> place = table_.PlaceOf(SetCurrentItem(inner_->Current()));
  if (!place) return ApiError::kFailed;
  place_ = *place;
  standing_ = Standing::kOnRow;
  return ApiError::kOk;
}

ApiResult<ItemId> ExtendedView::StandOnRow(size_t place) {
  const ItemId item = table_.ItemAt(place);
  KO_ASSIGN_OR_RETURN(const ItemId reached, inner_->GoTo(item));
  // The item may have left the inner list. Its row must not show another item's attributes.
  if (reached == kNoItem) IgnoreFailure(inner_->GoTo(kNoItem));
  place_ = place;
  standing_ = Standing::kOnRow;
  return SetCurrentItem(item);
}

// Takes over a move that the inner list has made by itself.
ApiResult<ItemId> ExtendedView::FollowInner(ApiResult<ItemId> reached) {
  // A move that fails or reaches nothing leaves the view's current item and its place as they
  // were.
  if (reached.value_or(kNoItem) != kNoItem) {
    SetCurrentItem(inner_->Current());
    standing_ = Standing::kUnknown;
  }
  return reached;
}

ApiResult<ItemId> ExtendedView::GoTo(ItemId item) {
  KO_RETURN_IF_ERROR(Resync());
  return FollowInner(inner_->GoTo(item));
}

ApiResult<ItemId> ExtendedView::Match(AttributeId id, const AttributeInput& value,
                                      MatchFlags flags) {
  if (id == KO_ATTR_CURRENT_ITEM) return GoTo(value.Number());
  KO_RETURN_IF_ERROR(Resync());
  if (!HoldsRows()) return FollowInner(inner_->Match(id, value, flags));
  if (id == KO_ATTR_RECORD_ID) {
    KO_ASSIGN_OR_RETURN(const ItemId item, FollowInner(inner_->Match(id, value, flags)));
    // An item that the inner list finds but that has no row here is answered with a failure.
    if (item != kNoItem) KO_RETURN_IF_ERROR(FindRowPosition());
    return item;
  }
  if (table_.size() == 0) return SetCurrentItem(kNoItem);
  if (!table_.HasColumn(id)) return FollowInner(inner_->Match(id, value, flags));

  // When the current item has no row, the search is given place 0 instead of failing.
  const bool from_current = (flags & KO_MATCH_FROM_CURRENT) != 0 && IsOk(FindRowPosition());
  KO_ASSIGN_OR_RETURN(const auto place, table_.Search(id, value, flags, from_current ? place_ : 0));
  return place ? StandOnRow(*place) : kNoItem;
}

ApiResult<uint32_t> ExtendedView::Count() {
  KO_RETURN_IF_ERROR(Resync());
  return HoldsRows() ? static_cast<uint32_t>(table_.size()) : inner_->Count();
}

ApiError ExtendedView::SyncRows(std::span<const ItemId> items, uint32_t operations) {
  KO_RETURN_IF_ERROR(Resync());
  // This refreshes the inner list directly. The view's own Refresh would also release the rows and
  // have every item judged again.
  if ((operations & KO_SYNC_NO_REFRESH) == 0) KO_RETURN_IF_ERROR(inner_->Refresh());
  if (!HoldsRows()) return ApiError::kOk;
  for (const ItemId item : items) {
    if ((operations & KO_SYNC_ADD) != 0) {
      KO_RETURN_IF_ERROR(AddRow(item));
    } else if ((operations & KO_SYNC_DROP) != 0 && table_.size() != 0) {
      KO_RETURN_IF_ERROR(DropRow(item));
    }
  }
  return ApiError::kOk;
}

// When the criteria leave the item out it is current all the same, so that a new item can still be
// filled in, and a walk goes on from where it was.
ApiError ExtendedView::AddRow(ItemId item) {
  // Only a list of records can be asked whether it holds an item. Any other holds the one it is on.
  if (!inner_->RecordClass().is_null() || inner_->Current() != item) {
    KO_ASSIGN_OR_RETURN(const ItemId found, inner_->Match(KO_ATTR_RECORD_ID, item, KO_MATCH_EXACT));
    if (found == kNoItem) return ApiError::kFailed;
  }
  SetCurrentItem(item);
  std::optional<size_t> place = table_.PlaceOf(item);
  if (!place) {
    const uint32_t answer = AskCriteria();
    // The criteria function may have moved the inner list.
    KO_RETURN_IF_ERROR(inner_->GoTo(item));
    if (answer != KO_ROW_KEEP) return answer == KO_ROW_STOP ? ApiError::kStopped : ApiError::kOk;
    KO_ASSIGN_OR_RETURN(place, table_.InsertRow());
  }
  place_ = *place;
  standing_ = Standing::kOnRow;
  return ApiError::kOk;
}

ApiError ExtendedView::DropRow(ItemId item) {
  const std::optional<size_t> place = table_.PlaceOf(item);
  if (!place) return ApiError::kFailed;
  // With no place of its own, the view takes that of the row.
  if (!IsOk(FindRowPosition())) place_ = *place;
  table_.RemoveRow(*place);
  if (*place == place_) standing_ = Standing::kBeforeRow;
  // Standing on place 3, the view moves to 2 when row 1 goes, and so stays with the same item.
  if (*place < place_) --place_;
  return ApiError::kOk;
}

ApiError ExtendedView::Create(const NewItem& item) {
  KO_RETURN_IF_ERROR(Resync());
  KO_RETURN_IF_ERROR(inner_->Create(item));
  SetCurrentItem(inner_->Current());
  return HoldsRows() && Current() != kNoItem ? AddRow(Current()) : ApiError::kOk;
}

ApiError ExtendedView::Destroy() {
  KO_RETURN_IF_ERROR(Resync());
  if (!HoldsRows()) {
    KO_RETURN_IF_ERROR(inner_->Destroy());
    SetCurrentItem(inner_->Current());
    return ApiError::kOk;
  }
  const ItemId item = inner_->Current();
  // The row is looked up before the inner list deletes anything: a missing row must refuse the
  // deletion, and the place is needed afterwards.
  const std::optional<size_t> place = table_.PlaceOf(item);
  if (!place) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(inner_->Destroy());
  table_.RemoveRow(*place);
  // The deleted item stays the view's current one, standing just before the row that followed it,
  // so that a walk can go on from there.
  SetCurrentItem(item);
  place_ = *place;
  standing_ = Standing::kBeforeRow;
  return ApiError::kOk;
}

ApiError ExtendedView::SetAttribute(AttributeId id, const AttributeInput& value) {
  KO_RETURN_IF_ERROR(CheckIdle());
  KO_RETURN_IF_ERROR(inner_->SetAttribute(id, value));
  KO_RETURN_IF_ERROR(Resync());
  if (table_.size() == 0 || !table_.HasColumn(id)) return ApiError::kOk;
  const ItemId item = inner_->Current();
  // An item that the criteria have left out has no row yet, and may earn one now.
  if (table_.PlaceOf(item)) KO_RETURN_IF_ERROR(DropRow(item));
  return AddRow(item);
}

ApiError ExtendedView::SetBinaryAttr(AttributeId id, ByteView value) {
  KO_RETURN_IF_ERROR(CheckIdle());
  return inner_->SetBinaryAttr(id, value);
}

}  // namespace ko

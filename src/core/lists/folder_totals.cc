#include "core/lists/folder_totals.h"

#include <algorithm>
#include <limits>
#include <set>

#include "core/lists/record_fields.h"

namespace ko {
namespace {

struct TotalTags {
  FieldTag count;
  FieldTag size;
  FieldTag unread_count;
  FieldTag unread_size;
};

constexpr TotalTags kOwnTotalTags = {FieldTag::kMessageCount, FieldTag::kTotalSize,
                                     FieldTag::kUnreadCount, FieldTag::kUnreadSize};
constexpr TotalTags kSubtreeTotalTags = {FieldTag::kSubtreeCount, FieldTag::kSubtreeSize,
                                         FieldTag::kSubtreeUnreadCount,
                                         FieldTag::kSubtreeUnreadSize};

ApiResult<FolderTotals> ReadTotals(const RecordCursor& record, const TotalTags& tags) {
  FolderTotals totals;
  KO_ASSIGN_OR_RETURN(totals.count, record.NumberOr(tags.count, 0));
  KO_ASSIGN_OR_RETURN(totals.size, record.NumberOr(tags.size, 0));
  KO_ASSIGN_OR_RETURN(totals.unread_count, record.NumberOr(tags.unread_count, 0));
  KO_ASSIGN_OR_RETURN(totals.unread_size, record.NumberOr(tags.unread_size, 0));
  return totals;
}

// Changes to several totals of one record, which go to the record together: its keys are then
// worked out once, however many fields change.
class TotalsChanges {
 public:
  explicit TotalsChanges(RecordCursor& record) : record_(record) {}

  // Answers by how much the field will have changed. Each field is added to once.
  ApiResult<int64_t> Add(FieldTag tag, int64_t delta) {
    KO_ASSIGN_OR_RETURN(const uint32_t before, ReadNumberField(record_, tag));
    const uint32_t after = AddToTotal(before, delta);
    if (after != before) changed_.push_back({tag, after});
    return int64_t{after} - before;
  }

  ApiError Write() {
    return changed_.empty() ? ApiError::kOk : MapStatusToApiError(record_.SetAll(changed_));
  }

 private:
  RecordCursor& record_;
  FieldList changed_;
};

struct CountAndSize {
  int64_t count = 0;
  int64_t size = 0;
};

ApiResult<CountAndSize> CountMessages(TotalsChanges& folder, const RecordCursor& record,
                                      FieldTag count_tag, FieldTag size_tag, int64_t delta,
                                      uint32_t size) {
  CountAndSize made;
  KO_ASSIGN_OR_RETURN(const uint32_t count, ReadNumberField(record, count_tag));
  if (count + delta < 0) return made;
  KO_ASSIGN_OR_RETURN(made.count, folder.Add(count_tag, delta));
  KO_ASSIGN_OR_RETURN(made.size, folder.Add(size_tag, delta * size));
  return made;
}

ApiError AddToSubtreeTotals(RecordCursor& folder, const TotalsChange& change) {
  const TotalTags& tags = kSubtreeTotalTags;
  TotalsChanges changes(folder);
  KO_RETURN_IF_ERROR(changes.Add(tags.count, change.count));
  KO_RETURN_IF_ERROR(changes.Add(tags.size, change.size));
  KO_RETURN_IF_ERROR(changes.Add(tags.unread_count, change.unread_count));
  KO_RETURN_IF_ERROR(changes.Add(tags.unread_size, change.unread_size));
  KO_RETURN_IF_ERROR(changes.Write());
  return MapStatusToApiError(folder.Commit());
}

}  // namespace

ApiResult<RecordCursor> OpenFolderRecord(PostOfficeHandle& post_office, RecordReference folder) {
  KO_ASSIGN_OR_RETURN(RecordCursor record, OpenRecord(post_office, folder));
  if (record.type() != RecordType::kFolder || record.is_deleted()) return ApiError::kFailed;
  return record;
}

ApiResult<FolderTotals> ReadFolderTotals(const RecordCursor& record) {
  return ReadTotals(record, kOwnTotalTags);
}

ApiResult<FolderTotals> ReadSubtreeTotals(const RecordCursor& folder) {
  return ReadTotals(folder, kSubtreeTotalTags);
}

uint32_t AddToTotal(uint32_t total, int64_t delta) {
  return static_cast<uint32_t>(
      std::clamp<int64_t>(total + delta, 0, std::numeric_limits<uint32_t>::max()));
}

ApiError AdjustFolderTotals(PostOfficeHandle& post_office, RecordReference folder, int32_t delta,
                            uint32_t size, Counted counted) {
  if (delta == 0 || folder.id == kRootFolder) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(auto record, OpenRecord(post_office, folder));
  const TotalTags& tags = kOwnTotalTags;
  TotalsChanges changes(record);
  CountAndSize all;
  CountAndSize unread;
  if (counted != Counted::kUnreadOnly) {
    KO_ASSIGN_OR_RETURN(all, CountMessages(changes, record, tags.count, tags.size, delta, size));
  }
  if (counted != Counted::kAsRead) {
    KO_ASSIGN_OR_RETURN(
        unread, CountMessages(changes, record, tags.unread_count, tags.unread_size, delta, size));
  }
  KO_RETURN_IF_ERROR(changes.Write());
  return PropagateFolderTotals(post_office, folder,
                               {all.count, all.size, unread.count, unread.size});
}

ApiError PropagateFolderTotals(PostOfficeHandle& post_office, RecordReference folder,
                               const TotalsChange& change) {
  std::set<RecordId> met;
  for (RecordId id = folder.id; id != 0 && id != kRootFolder;) {
    if (!met.insert(id).second) return ApiError::kLoop;
    KO_ASSIGN_OR_RETURN(auto record, OpenRecord(post_office, {folder.file, id}));
    KO_RETURN_IF_ERROR(AddToSubtreeTotals(record, change));
    KO_ASSIGN_OR_RETURN(id, record.NumberOr(FieldTag::kParent, 0));
  }
  return ApiError::kOk;
}

}  // namespace ko

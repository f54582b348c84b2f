#include "core/lists/folder_totals.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <span>
#include <utility>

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
  TotalsChanges(RecordCursor& record, FieldList beside)
      : record_(record), changed_(std::move(beside)) {}

  // Reads these totals of the record in one walk over it, for Read and Add to take. When one is
  // missing, or the walk fails, each is read alone as it is asked for.
  void ReadAhead(std::span<const FieldTag> tags) {
    std::array<uint32_t, kTotalsAtOnce> values{};
    if (tags.size() > values.size() || record_.FirstNumbers(tags, values) != Status::kOk) return;
    read_.reserve(tags.size());
    changed_.reserve(changed_.size() + tags.size());
    for (size_t i = 0; i < tags.size(); ++i) read_.emplace_back(tags[i], values[i]);
  }

  // As the record had it before any change.
  ApiResult<uint32_t> Read(FieldTag tag) const {
    for (const auto& [read_tag, value] : read_) {
      if (read_tag == tag) return value;
    }
    return ReadNumberField(record_, tag);
  }

  // Answers by how much the field will have changed. Each field is added to once.
  ApiResult<int64_t> Add(FieldTag tag, int64_t delta) {
    KO_ASSIGN_OR_RETURN(const uint32_t before, Read(tag));
    const uint32_t after = AddToTotal(before, delta);
    if (after != before) changed_.push_back({tag, after});
    return int64_t{after} - before;
  }

  ApiError Write() {
    return changed_.empty() ? ApiError::kOk : MapStatusToApiError(record_.SetAll(changed_));
  }

 private:
  static constexpr size_t kTotalsAtOnce = 8;

  RecordCursor& record_;
  FieldList changed_;
  std::vector<std::pair<FieldTag, uint32_t>> read_;
};

struct CountAndSize {
  int64_t count = 0;
  int64_t size = 0;
};

ApiResult<CountAndSize> CountMessages(TotalsChanges& folder, FieldTag count_tag, FieldTag size_tag,
                                      int64_t delta, uint32_t size) {
  CountAndSize made;
  KO_ASSIGN_OR_RETURN(const uint32_t count, folder.Read(count_tag));
  if (count + delta < 0) return made;
  KO_ASSIGN_OR_RETURN(made.count, folder.Add(count_tag, delta));
  KO_ASSIGN_OR_RETURN(made.size, folder.Add(size_tag, delta * size));
  return made;
}

ApiError AddToSubtreeTotals(TotalsChanges& folder, const TotalsChange& change) {
  const TotalTags& tags = kSubtreeTotalTags;
  KO_RETURN_IF_ERROR(folder.Add(tags.count, change.count));
  KO_RETURN_IF_ERROR(folder.Add(tags.size, change.size));
  KO_RETURN_IF_ERROR(folder.Add(tags.unread_count, change.unread_count));
  return folder.Add(tags.unread_size, change.unread_size).status();
}

// From `id` up, where those in `met` have their change already.
ApiError PropagateFrom(PostOfficeHandle& post_office, StoreFileId file, RecordId id,
                       const TotalsChange& change, std::set<RecordId> met) {
  while (id != 0 && id != kRootFolder) {
    if (!met.insert(id).second) return ApiError::kLoop;
    KO_ASSIGN_OR_RETURN(auto record, OpenRecord(post_office, {file, id}));
    TotalsChanges changes(record, {});
    KO_RETURN_IF_ERROR(AddToSubtreeTotals(changes, change));
    KO_RETURN_IF_ERROR(changes.Write());
    KO_RETURN_IF_ERROR(record.Commit());
    KO_ASSIGN_OR_RETURN(id, record.NumberOr(FieldTag::kParent, 0));
  }
  return ApiError::kOk;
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
  return AdjustFolderTotals(post_office, record, delta, size, counted, {});
}

// The folder's own totals and its subtree totals go to its record in one write with the fields
// beside them, since each write of a record works out its keys again.
ApiError AdjustFolderTotals(PostOfficeHandle& post_office, RecordCursor& folder, int32_t delta,
                            uint32_t size, Counted counted, FieldList beside) {
  TotalsChanges changes(folder, std::move(beside));
  const bool counts = delta != 0 && folder.id() != kRootFolder;
  const TotalTags& tags = kOwnTotalTags;
  const TotalTags& subtree = kSubtreeTotalTags;
  if (counts) {
    changes.ReadAhead(std::array{tags.count, tags.size, tags.unread_count, tags.unread_size,
                                 subtree.count, subtree.size, subtree.unread_count,
                                 subtree.unread_size});
  }
  CountAndSize all;
  CountAndSize unread;
  if (counts && counted != Counted::kUnreadOnly) {
    KO_ASSIGN_OR_RETURN(all, CountMessages(changes, tags.count, tags.size, delta, size));
  }
  if (counts && counted != Counted::kAsRead) {
    KO_ASSIGN_OR_RETURN(unread,
                        CountMessages(changes, tags.unread_count, tags.unread_size, delta, size));
  }
  const TotalsChange change = {all.count, all.size, unread.count, unread.size};
  if (counts) KO_RETURN_IF_ERROR(AddToSubtreeTotals(changes, change));
  KO_RETURN_IF_ERROR(changes.Write());
  KO_RETURN_IF_ERROR(folder.Commit());
  if (!counts) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const RecordId parent, folder.NumberOr(FieldTag::kParent, 0));
  return PropagateFrom(post_office, folder.reference().file, parent, change, {folder.id()});
}

ApiError PropagateFolderTotals(PostOfficeHandle& post_office, RecordReference folder,
                               const TotalsChange& change) {
  return PropagateFrom(post_office, folder.file, folder.id, change, {});
}

}  // namespace ko

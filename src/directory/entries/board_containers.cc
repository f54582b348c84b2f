#include "directory/entries/board_containers.h"

#include "core/lists/folder_containers.h"
#include "core/session/session.h"
#include "store/indexes/index_search.h"
#include "store/records/record_calls.h"

namespace ko {
namespace {

ApiError MarkBoardRead(const Session& session, RecordId board, RecordId viewer) {
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(const RecordCursor shared,
                      FindOrCreateContainer(store, {session.PostOfficeId(), board, kInboxFolder}));
  KO_ASSIGN_OR_RETURN(const uint32_t last, shared.NumberOr(FieldTag::kLastSequenceNumber, 0));
  KO_ASSIGN_OR_RETURN(const FolderTotals totals, ReadFolderTotals(shared));
  KO_ASSIGN_OR_RETURN(RecordCursor own,
                      FindOrCreateContainer(store, {viewer, board, kInboxFolder}));
  KO_RETURN_IF_ERROR(own.SetAll({{FieldTag::kLastSequenceNumber, last},
                                 {FieldTag::kMessageCount, totals.count},
                                 {FieldTag::kTotalSize, totals.size},
                                 {FieldTag::kUnreadCount, 0U},
                                 {FieldTag::kUnreadSize, 0U},
                                 {FieldTag::kReadThrough, last}}));
  KO_RETURN_IF_ERROR(own.Commit());
  return MapStatusToApiError(change.Commit());
}

struct ContainerRange {
  RecordId index;
  SearchKeys prefix;
};

ApiError DeleteContainerRanges(PostOfficeHandle& store, const std::vector<ContainerRange>& ranges) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kMessageIndexFile));
  for (const ContainerRange& range : ranges) {
    KO_ASSIGN_OR_RETURN(const auto containers,
                        CollectRecords(store, {kMessageIndexFile, range.index}, range.prefix));
    for (const RecordReference container : containers) {
      KO_RETURN_IF_ERROR(DeleteRecord(store, container));
    }
  }
  return MapStatusToApiError(change.Commit());
}

void DeleteRangesAfterCommit(DirectoryChange& change, std::vector<ContainerRange> ranges) {
  change.AfterCommit([&store = change.store(), ranges = std::move(ranges)] {
    return DeleteContainerRanges(store, ranges);
  });
}

}  // namespace

void StartContainerAsRead(DirectoryChange& change, RecordId board, RecordId viewer) {
  change.AfterCommit([&session = change.session(), board, viewer] {
    return MarkBoardRead(session, board, viewer);
  });
}

void DeleteContainer(DirectoryChange& change, RecordId board, RecordId viewer) {
  DeleteRangesAfterCommit(change,
                          {{kContainersByViewer, KeyStartsWith({viewer, board, kInboxFolder})}});
}

void DeleteContainersOfEntries(DirectoryChange& change, const std::vector<RecordId>& entries) {
  std::vector<ContainerRange> ranges;
  for (const RecordId entry : entries) {
    ranges.push_back({kContainersByOwner, KeyStartsWith({entry})});
    ranges.push_back({kContainersByViewer, KeyStartsWith({entry})});
  }
  DeleteRangesAfterCommit(change, std::move(ranges));
}

}  // namespace ko

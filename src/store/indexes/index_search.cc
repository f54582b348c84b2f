/*
 * Both functions open a filtered handle that lives only for the call. One seeks a single key in
 * it, and the other walks the range that the handle was opened with.
 */
#include "store/indexes/index_search.h"

namespace ko {

Result<std::optional<RecordReference>> FindFirstRecord(PostOfficeHandle& post_office,
                                                       RecordReference index,
                                                       const SearchKeys& terms,
                                                       CriteriaProgram filter) {
  // The range stays open here, since the terms go to the seek itself.
  KO_ASSIGN_OR_RETURN(IndexHandle handle,
                      OpenFilteredIndex(post_office, index, {}, std::move(filter)));
  return IfFound(handle.FindKey(terms));
}

Result<std::vector<RecordReference>> CollectRecords(PostOfficeHandle& post_office,
                                                    RecordReference index, const SearchKeys& prefix,
                                                    CriteriaProgram filter) {
  KO_ASSIGN_OR_RETURN(IndexHandle handle,
                      OpenFilteredIndex(post_office, index, prefix, std::move(filter)));
  std::vector<RecordReference> records;
  // A failure partway drops the records gathered so far, so a caller gets the whole range or an
  // error.
  KO_RETURN_IF_ERROR(ForEachRecord(handle, [&records](RecordReference record) {
    records.push_back(record);
    return Status::kOk;
  }));
  return records;
}

}  // namespace ko

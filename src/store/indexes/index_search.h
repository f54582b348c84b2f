// One look-up or one whole walk in an index, for callers that keep no cursor. Finding nothing is
// no failure here, so every failure is a real one.
//
//   KO_ASSIGN_OR_RETURN(auto children, CollectRecords(post_office, index,
//   KeyStartsWith({parent}))); for (const RecordReference child : children) ...
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "store/indexes/index_handle.h"

namespace ko {

// The first record, in index order, whose key meets the terms and that passes the filter.
Result<std::optional<RecordReference>> FindFirstRecord(PostOfficeHandle& post_office,
                                                       RecordReference index,
                                                       const SearchKeys& terms,
                                                       CriteriaProgram filter = {});

// All records of the range, in index order.
Result<std::vector<RecordReference>> CollectRecords(PostOfficeHandle& post_office,
                                                    RecordReference index,
                                                    const SearchKeys& prefix = {},
                                                    CriteriaProgram filter = {});

// Hands each record of the handle's range to `visit`, which may change or delete it. `visit`
// answers a `Status` or an error code of a higher layer; its first failure ends the walk.
template <typename Visit>
auto ForEachRecord(IndexHandle& index, Visit visit) -> decltype(visit(RecordReference{})) {
  Result<RecordReference> record = index.FirstKey();
  for (; record.ok(); record = index.NextKey()) KO_RETURN_IF_ERROR(visit(*record));
  if (record.status() != Status::kKeyNotFound) KO_RETURN_IF_ERROR(record);
  return decltype(visit(RecordReference{}))::kOk;
}

}  // namespace ko

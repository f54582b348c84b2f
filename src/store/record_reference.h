// The name of a record among all files of a post office.
#pragma once

#include <compare>

#include "store/record_ids.h"
#include "store/store_file_id.h"

namespace ko {

struct RecordReference {
  StoreFileId file;
  RecordId id = 0;

  friend constexpr auto operator<=>(RecordReference, RecordReference) = default;
};

}  // namespace ko

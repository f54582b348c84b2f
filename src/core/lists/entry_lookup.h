// Questions about directory entries that lists of every family ask. `file` is the directory, or a
// mailbox with its private entries.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/api_error.h"
#include "postoffice/entry_kinds.h"
#include "store/record_ids.h"
#include "store/store_file_id.h"

namespace ko {

class PostOfficeHandle;
class Session;

// The entry of that kind and name, or 0. A user is found either way round.
ApiResult<RecordId> FindEntryByName(Session& session, StoreFileId file, EntryKind kind,
                                    std::string_view name);

// The private entry of a mailbox that is a copy of that public entry, or 0.
ApiResult<RecordId> FirstRecordWithKey(PostOfficeHandle& post_office, StoreFileId file,
                                       RecordId public_entry);

struct EntryFlagValues {
  bool some_with = false;     // One of the entry's flag values shares a bit with the mask.
  bool some_without = false;  // One of them shares none.
};
// An entry without flag values counts as having the single value 1.
ApiResult<EntryFlagValues> CheckEntryFlagValues(PostOfficeHandle& post_office, RecordId entry,
                                                uint32_t mask);

}  // namespace ko

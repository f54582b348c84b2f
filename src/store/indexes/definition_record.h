// The record that stores an index's definition: its fields from a description, and back.
#pragma once

#include <cstddef>

#include "store/indexes/index_description.h"
#include "store/records/field.h"
#include "store/status.h"

namespace ko {

class RecordCursor;

// With its header and check value, such a record takes at most 256 bytes.
inline constexpr size_t kMaxDefinitionEntries = 40;

// The entries in their stored order. The record must have exactly this many slots.
FieldList DefinitionFields(const IndexDescription& description);

// All but the name, which only the definitions index needs. A record that is too long answers
// 33487, one whose parts are malformed or followed by anything 33380, and an empty program 33404.
Result<IndexDescription> ReadDefinitionRecord(const RecordCursor& record);

}  // namespace ko

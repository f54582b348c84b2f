// The attributes that follow from the record of an entry alone, whichever list stands on it.
#pragma once

#include "core/attribute_value.h"

namespace ko {

class Session;
struct DirectoryRecord;

bool IsEntryAttribute(AttributeId id);
// Answers -1 for any other id.
ApiResult<AttributeValue> ReadEntryAttribute(Session& session, const DirectoryRecord& entry,
                                             AttributeId id);

}  // namespace ko

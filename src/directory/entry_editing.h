// Setting the attributes that are kept in the record of an entry, whichever list stands on it.
#pragma once

#include "core/attribute_value.h"
#include "core/lists/field_attributes.h"
#include "directory/entries/directory_change.h"
#include "ko/directory_attributes.h"

namespace ko {

inline constexpr FieldAttribute kListPropertyField = {
    KO_ATTR_LIST_PROPERTY, FieldTag::kPropertyFlags, FieldForm::kBit, 0x400};

// Whether the session has the right to make, edit and delete public entries of that kind.
bool MayKeep(const Session& session, EntryKind kind);

// Sets the name, the comments, a UTF-16 text, the address text or type, KO_ATTR_UNCOUNTED or a bit
// of a board or a list, and queues the update; -1 for any other id. It tests no right. A name is as
// a caller gives it.
ApiError EditEntry(DirectoryChange& change, RecordId entry, AttributeId id,
                   const AttributeInput& value);

}  // namespace ko

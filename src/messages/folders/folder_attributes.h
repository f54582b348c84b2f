// What the folder lists and the folder summary have in common.
#pragma once

#include "core/attribute_value.h"
#include "core/handle.h"
#include "store/record_ids.h"

namespace ko {

class RecordList;

constexpr bool ListsFolders(ObjectType type) {
  return type == KO_OBJECT_FOLDERS || type == KO_OBJECT_FOLDER_SUMMARY;
}

// Of the list's current folder. Any other id is answered as by every list.
ApiResult<AttributeValue> GetFolderAttribute(RecordList& folders, AttributeId id);

// Marks an entry of the user's mailbox as the place reached in the current folder.
ApiError SetFolderBookmark(const RecordList& folders, RecordId entry);

}  // namespace ko

#include "directory/entries/chosen_entry.h"

#include "directory/links/link_cursor.h"

namespace ko {

ApiResult<DirectoryRecord> ChosenEntry(List* source) {
  if (source == nullptr) return ApiError::kFailed;
  List& list = source->Target();
  RecordId entry = list.Current();
  if (const auto* members = dynamic_cast<const LinkCursor*>(&list);
      members != nullptr && list.GetType() == KO_OBJECT_MEMBERS) {
    KO_ASSIGN_OR_RETURN(const LinkRecord membership, members->OpenCurrentLink());
    entry = membership.target;
  } else if (list.GetType() != KO_OBJECT_DIRECTORY &&
             list.GetType() != KO_OBJECT_PRIVATE_DIRECTORY) {
    return ApiError::kFailed;
  }
  return DirectoryRecord::Open(list.GetPostOfficeHandle(), {list.RecordClass(), entry});
}

ApiResult<DirectoryRecord> ChosenPublicEntry(List* source) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord entry, ChosenEntry(source));
  if (entry.is_public()) return entry;
  return DirectoryRecord::Open(entry.record.post_office(), {kDirectoryFile, entry.public_entry});
}

ApiResult<DirectoryRecord> ChosenInPublicDirectory(List* source) {
  const bool is_public = source != nullptr && source->Target().GetType() == KO_OBJECT_DIRECTORY;
  return is_public ? ChosenEntry(source) : ApiError::kFailed;
}

}  // namespace ko

#include "directory/entries/chosen_entry.h"

#include "core/session/same_post_office.h"
#include "directory/links/link_cursor.h"

namespace ko {

ApiResult<DirectoryRecord> ChosenEntry(const Session& session, List* source) {
  if (source == nullptr) return ApiError::kFailed;
  List& list = source->Target();
  KO_ASSIGN_OR_RETURN(const bool same_post_office, IsSamePostOffice(session, list.GetSession()));
  if (!same_post_office) return ApiError::kFailed;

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

ApiResult<DirectoryRecord> ChosenPublicEntry(const Session& session, List* source) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord entry, ChosenEntry(session, source));
  if (entry.is_public()) return entry;
  return DirectoryRecord::Open(entry.record.post_office(), {kDirectoryFile, entry.public_entry});
}

ApiResult<DirectoryRecord> ChosenInPublicDirectory(const Session& session, List* source) {
  const bool is_public = source != nullptr && source->Target().GetType() == KO_OBJECT_DIRECTORY;
  return is_public ? ChosenEntry(session, source) : ApiError::kFailed;
}

}  // namespace ko

#include "directory/entries/entry_limits.h"

#include "core/lists/entry_lookup.h"
#include "core/lists/record_list.h"
#include "core/session/session.h"
#include "postoffice/login/user_names.h"

namespace ko {
namespace {

// In characters, with the terminator.
constexpr size_t kMaxEntryTextSize = 127;

ApiError RefuseNamesake(RecordId found, RecordId except) {
  return found == 0 || found == except ? ApiError::kOk : ApiError::kDuplicate;
}

}  // namespace

ApiError CheckNameSize(EntryKind kind, std::string_view name) {
  const size_t shown = name.size() + (HasListMark(kind) ? kListMark.size() : 0);
  return shown < kMaxEntryTextSize ? ApiError::kOk : ApiError::kTextTooLong;
}

ApiError CheckTextSize(FieldTag field, std::string_view text) {
  if (TextLength(text, CodePageOfField(field)) < kMaxEntryTextSize) return ApiError::kOk;
  const bool is_name = field == FieldTag::kWideName || field == FieldTag::kWideAlternateName;
  return is_name ? ApiError::kTextTooLong : ApiError::kCommentTooLong;
}

ApiError CheckNameIsFreeInKind(const DirectoryChange& change, EntryKind kind, std::string_view name,
                               RecordId except) {
  KO_ASSIGN_OR_RETURN(const RecordId found,
                      FindEntryByName(change.session(), change.file(), kind, name));
  return RefuseNamesake(found, except);
}

ApiError CheckNameIsFree(const DirectoryChange& change, EntryKind kind, std::string_view name,
                         RecordId except) {
  KO_RETURN_IF_ERROR(CheckNameIsFreeInKind(change, kind, name, except));
  if (kind != EntryKind::kUser && kind != EntryKind::kPostOffice) return ApiError::kOk;
  if (!change.is_public()) {
    const EntryKind other = kind == EntryKind::kUser ? EntryKind::kPostOffice : EntryKind::kUser;
    return CheckNameIsFreeInKind(change, other, name, except);
  }
  const Result<RecordId> found = FindDirectoryName(change.session().GetPostOffice(), name);
  if (found.status() != Status::kKeyNotFound) KO_RETURN_IF_ERROR(found);
  return RefuseNamesake(found.value_or(0), except);
}

}  // namespace ko

#include "directory/entry_editing.h"

#include <string>

#include "core/lists/record_list.h"
#include "core/session/session.h"
#include "directory/boards/board_fields.h"
#include "directory/entries/entry_routing.h"
#include "directory/entries/entry_texts.h"
#include "directory/readdressing.h"
#include "directory/updates/directory_updates.h"
#include "postoffice/login/user_names.h"

namespace ko {
namespace {

// These reach the entry's private copies too.
constexpr FieldAttribute kMirroredTexts[] = {
    {KO_ATTR_COMMENTS, FieldTag::kComments},
    {KO_ATTR_UNICODE_NAME, FieldTag::kWideName},
    {KO_ATTR_UNICODE_ALTERNATE_NAME, FieldTag::kWideAlternateName},
    {KO_ATTR_UNICODE_COMMENTS, FieldTag::kWideComments},
};

constexpr FieldAttribute kPlainEntryFields[] = {
    {KO_ATTR_ADDRESS_TYPE, FieldTag::kAddressType},
    kBoardMarkField,
    kBoardPropertyField,
    kListPropertyField,
};

// A name that can log in is stored as the login will search for it.
std::string StoredName(EntryKind kind, std::string_view name) {
  if (kind == EntryKind::kUser || kind == EntryKind::kPostOffice) return NormalizeUserName(name);
  return std::string(HasListMark(kind) ? WithoutListMark(name) : name);
}

ApiError RenameAsGiven(DirectoryChange& change, const DirectoryRecord& entry,
                       std::string_view given) {
  const std::string name = StoredName(entry.kind, given);
  if (!change.is_public()) return RenameMirrorEntry(change, entry.id(), 0, name);

  Session& session = change.session();
  const bool is_own = entry.id() == session.PostOfficeId();
  // Nobody could log in as a post office without a name.
  if (is_own && name.empty()) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(is_own ? PropagatePostOfficeName(change, name)
                            : RenameEntry(change, entry.id(), name));
  if (is_own || entry.id() == session.UserEntryId()) {
    change.AfterCommit([&session] { return session.ReloadNames(); });
  }
  AdoptPendingAddresses(change, entry.id());
  return ApiError::kOk;
}

ApiError WriteEntryAttribute(DirectoryChange& change, DirectoryRecord& entry, AttributeId id,
                             const AttributeInput& value) {
  if (id == KO_ATTR_NAME) return RenameAsGiven(change, entry, value.Text());
  if (id == KO_ATTR_ADDRESS_TEXT) return SetAddressText(change, entry.id(), value.Text());
  if (id == KO_ATTR_UNCOUNTED) return SetEntryUncounted(change, entry.id(), value.Number() != 0);
  if (const FieldAttribute* text = FindAttribute(kMirroredTexts, id)) {
    return SetEntryText(change, entry.id(), text->tag, value.Text());
  }
  const FieldAttribute* field = FindAttribute(kPlainEntryFields, id);
  if (field == nullptr) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(WriteFieldAttribute(entry.record, *field, value));
  return change.CommitEntry(entry.record);
}

EntryChange ChangeBySetting(AttributeId id) {
  if (id == KO_ATTR_NAME) return EntryChange::kLosesName;
  return IsUnicodeAttribute(id) ? EntryChange::kUnicodeChanged : EntryChange::kChanged;
}

}  // namespace

bool MayKeep(const Session& session, EntryKind kind) {
  switch (kind) {
    case EntryKind::kBoard:
      return session.HasRight(KO_RIGHT_BOARDS);
    case EntryKind::kList:
      return session.HasRight(KO_RIGHT_LISTS);
    default:
      return session.HasRight(KO_RIGHT_ENTRIES);
  }
}

ApiError EditEntry(DirectoryChange& change, RecordId entry, AttributeId id,
                   const AttributeInput& value) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord edited, change.OpenEntry(entry));
  if (id != KO_ATTR_BOARD_MARK) {
    KO_RETURN_IF_ERROR(QueueDirectoryChange(change, entry, ChangeBySetting(id)));
  }
  KO_RETURN_IF_ERROR(WriteEntryAttribute(change, edited, id, value));
  SendUpdatesIfDue(change);
  return ApiError::kOk;
}

}  // namespace ko

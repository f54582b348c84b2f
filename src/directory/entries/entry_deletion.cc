#include "directory/entries/entry_deletion.h"

#include <set>
#include <string>
#include <vector>

#include "core/lists/record_fields.h"
#include "core/session/entry_names.h"
#include "core/session/session.h"
#include "core/session/stored_setting.h"
#include "directory/entries/board_containers.h"
#include "directory/entries/entry_routing.h"
#include "directory/entries/entry_standing.h"
#include "directory/entries/entry_texts.h"
#include "directory/entries/private_copies.h"
#include "directory/links/link_changes.h"
#include "postoffice/settings.h"

namespace ko {
namespace {

ApiError DeleteWithItsLinks(const DirectoryChange& change, RecordCursor& entry) {
  for (const auto links_of : {LinksFrom, LinksTo}) {
    KO_ASSIGN_OR_RETURN(auto links, links_of(change.store(), entry.reference(), std::nullopt));
    for (LinkRecord& link : links) KO_RETURN_IF_ERROR(link.record.Delete());
  }
  return MapStatusToApiError(entry.Delete());
}

// The name of the post office that goes stays in the entry's address, so its mail can be routed on.
ApiError MoveToOwnPostOffice(DirectoryChange& change, RecordId id, const std::string& old_home) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, change.OpenEntry(id));
  KO_ASSIGN_OR_RETURN(const std::string rest, ReadTextField(entry.record, FieldTag::kAddressText));
  if (entry.kind == EntryKind::kUser) KO_RETURN_IF_ERROR(SetEntryUncounted(change, id, true));
  KO_RETURN_IF_ERROR(
      MoveEntryToPostOffice(change, id, change.session().PostOfficeId(), OldMailbox::kKeep));
  return SetAddressText(change, id, rest.empty() ? old_home : old_home + " " + rest);
}

ApiError MoveLocatedEntriesAway(DirectoryChange& change, RecordId home) {
  KO_ASSIGN_OR_RETURN(const auto links,
                      LinksFrom(change.store(), {change.file(), home}, LinkKind::kLocation));
  if (links.empty()) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const std::string name,
                      ReadEntryName(change.session(), home, NameOrder::kLastFirst));
  for (const LinkRecord& link : links) {
    KO_RETURN_IF_ERROR(MoveToOwnPostOffice(change, link.target, name));
  }
  return ApiError::kOk;
}

// The entry stays where it lives, as a user in its own right.
ApiError EndAlias(DirectoryChange& change, RecordId id) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord entry, change.OpenEntry(id));
  const DirectoryRecord before = entry;
  KO_RETURN_IF_ERROR(SetAddressLink(change, entry, 0));
  KO_RETURN_IF_ERROR(SettleChangedEntry(change, before, entry, OldMailbox::kKeep));
  return entry.kind == EntryKind::kUser ? SetEntryUncounted(change, id, false) : ApiError::kOk;
}

// The entries that go with one that is deleted: those that live at it or are its aliases, and so
// on.
class Cascade {
 public:
  Cascade(DirectoryChange& change, RecordId administrator)
      : change_(change), administrator_(administrator) {}

  ApiError Add(RecordId entry) {
    if (entry == change_.session().PostOfficeId() || entry == administrator_) {
      return ApiError::kNotPermitted;
    }
    // An alias is met twice: through its original and through their post office.
    if (met_.insert(entry).second) entries_.push_back(entry);
    return ApiError::kOk;
  }

  ApiError AddDependants() {
    // NOLINTNEXTLINE(modernize-loop-convert): the list grows meanwhile.
    for (size_t i = 0; i < entries_.size(); ++i) {
      KO_ASSIGN_OR_RETURN(const auto links,
                          LinksFrom(change_.store(), {change_.file(), entries_[i]}));
      for (const LinkRecord& link : links) KO_RETURN_IF_ERROR(Follow(link));
    }
    return ApiError::kOk;
  }

  ApiError DeleteAll() {
    DeleteContainersOfEntries(change_, entries_);
    for (const RecordId id : entries_) {
      KO_ASSIGN_OR_RETURN(DirectoryRecord entry, change_.OpenEntry(id));
      KO_RETURN_IF_ERROR(ChangePrivateCopies(change_, id, DeleteLinkedRecords));
      KO_RETURN_IF_ERROR(SettleDeletedEntry(change_, entry));
      KO_RETURN_IF_ERROR(DeleteWithItsLinks(change_, entry.record));
    }
    return ApiError::kOk;
  }

 private:
  ApiError Follow(const Link& link) {
    if (link.kind != LinkKind::kLocation && link.kind != LinkKind::kAddress) return ApiError::kOk;
    if (link.target == entries_.front()) return ApiError::kLoop;
    if (link.kind == LinkKind::kAddress && link.target == administrator_) {
      return EndAlias(change_, administrator_);
    }
    return Add(link.target);
  }

  DirectoryChange& change_;
  RecordId administrator_;
  std::vector<RecordId> entries_;
  std::set<RecordId> met_;
};

}  // namespace

ApiError DeleteDirectoryEntry(DirectoryChange& change, RecordId entry, LocatedEntries located) {
  if (!change.is_public()) return DeleteLinkedRecords(change, entry);
  KO_RETURN_IF_ERROR(change.OpenEntry(entry));
  KO_ASSIGN_OR_RETURN(
      const RecordId administrator,
      ReadStoredNumber(change.store(), kPostOfficeRecord, FieldTag::kAdministratorUser));
  Cascade cascade(change, administrator);
  KO_RETURN_IF_ERROR(cascade.Add(entry));
  if (located == LocatedEntries::kKeep) KO_RETURN_IF_ERROR(MoveLocatedEntriesAway(change, entry));
  KO_RETURN_IF_ERROR(cascade.AddDependants());
  return cascade.DeleteAll();
}

ApiError DeleteLinkedRecords(DirectoryChange& change, RecordId entry) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord deleted, change.OpenEntry(entry));
  KO_ASSIGN_OR_RETURN(const auto links, LinksFrom(change.store(), deleted.record.reference()));
  for (const LinkRecord& link : links) {
    if (link.kind != LinkKind::kLocation && link.kind != LinkKind::kAddress) continue;
    KO_ASSIGN_OR_RETURN(DirectoryRecord routed, change.OpenEntry(link.target));
    KO_RETURN_IF_ERROR(link.kind == LinkKind::kLocation ? SetLocation(change, routed, 0)
                                                        : SetAddressLink(change, routed, 0));
  }
  return DeleteWithItsLinks(change, deleted.record);
}

}  // namespace ko

#include "directory/entries/entry_creation.h"

#include "core/session/session.h"
#include "directory/entries/entry_limits.h"
#include "directory/entries/entry_standing.h"
#include "directory/links/link_changes.h"

namespace ko {
namespace {

// The mailbox and its generation.
constexpr uint32_t kSpareEntrySlots = 2;

ApiError CheckSizes(const NewEntry& entry) {
  KO_RETURN_IF_ERROR(CheckNameSize(entry.kind, entry.name));
  return CheckTextSize(FieldTag::kComments, entry.comments);
}

FieldList FieldsOf(const NewEntry& entry) {
  FieldList fields = {{FieldTag::kName, entry.name},
                      {FieldTag::kEntryKind, entry.kind},
                      {FieldTag::kLocation, entry.location}};
  if (entry.address_link != 0) fields.push_back({FieldTag::kAddressLink, entry.address_link});
  if (!entry.comments.empty()) fields.push_back({FieldTag::kComments, entry.comments});
  if (!entry.address_text.empty()) fields.push_back({FieldTag::kAddressText, entry.address_text});
  fields.insert(fields.end(), entry.more_fields.begin(), entry.more_fields.end());
  return fields;
}

ApiResult<RecordId> WriteEntryWithLinks(DirectoryChange& change, const NewEntry& entry) {
  const FieldList fields = FieldsOf(entry);
  KO_ASSIGN_OR_RETURN(
      RecordCursor record,
      CreateRecord(change.store(), change.file(), RecordType::kDirectoryEntry, fields,
                   {.slots = static_cast<uint32_t>(fields.size()) + kSpareEntrySlots,
                    .user_flags = entry.uncounted ? kUncountedUserFlag : 0}));
  KO_RETURN_IF_ERROR(record.Commit());
  for (const Link& link : {Link{LinkKind::kLocation, entry.location, record.id()},
                           Link{LinkKind::kAddress, entry.address_link, record.id()}}) {
    if (link.source != 0) KO_RETURN_IF_ERROR(CreateLinkRecord(change, link));
  }
  return record.id();
}

ApiResult<RecordId> FirstLocation(const DirectoryChange& change, const NewEntry& entry) {
  if (entry.location != 0 || entry.kind == EntryKind::kPostOffice) return entry.location;
  if (entry.address_link == 0) return change.session().PostOfficeId();
  KO_ASSIGN_OR_RETURN(const DirectoryRecord original, change.OpenEntry(entry.address_link));
  return original.location;
}

}  // namespace

ApiResult<RecordId> AddDirectoryEntry(DirectoryChange& change, NewEntry entry) {
  KO_RETURN_IF_ERROR(CheckSizes(entry));
  KO_RETURN_IF_ERROR(CheckNameIsFree(change, entry.kind, entry.name));
  KO_ASSIGN_OR_RETURN(entry.location, FirstLocation(change, entry));
  KO_ASSIGN_OR_RETURN(const RecordId id, WriteEntryWithLinks(change, entry));
  KO_ASSIGN_OR_RETURN(DirectoryRecord written, change.OpenEntry(id));
  KO_RETURN_IF_ERROR(SettleNewEntry(change, written, entry.password));
  return id;
}

ApiResult<RecordId> AddDirectoryRecord(DirectoryChange& change, const NewEntry& entry) {
  KO_RETURN_IF_ERROR(CheckSizes(entry));
  KO_RETURN_IF_ERROR(CheckNameIsFreeInKind(change, entry.kind, entry.name));
  return WriteEntryWithLinks(change, entry);
}

}  // namespace ko

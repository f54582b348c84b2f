#include "directory/links/link_changes.h"

#include <string>

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "directory/entries/board_containers.h"

namespace ko {
namespace {

ApiResult<DirectoryRecord> OpenLinkTarget(const DirectoryChange& change, RecordId target) {
  KO_ASSIGN_OR_RETURN(const RecordCursor record,
                      OpenRecord(change.store(), {change.file(), target}));
  if (record.is_deleted()) return ApiError::kNoSuchUser;
  return DirectoryRecord::From(record);
}

// The field names the source of the entry's one link of that kind.
ApiError SetLinkedField(DirectoryChange& change, RecordCursor& entry, FieldTag field, LinkKind kind,
                        RecordId source) {
  KO_ASSIGN_OR_RETURN(auto old_links, LinksTo(change.store(), entry.reference(), kind));
  for (LinkRecord& link : old_links) KO_RETURN_IF_ERROR(link.record.Delete());
  if (source != 0) KO_RETURN_IF_ERROR(CreateLinkRecord(change, {kind, source, entry.id()}));
  KO_RETURN_IF_ERROR(source != 0 ? WriteNumberField(entry, field, source)
                                 : DeleteField(entry, field));
  return change.CommitEntry(entry);
}

}  // namespace

ApiResult<RecordId> CreateLinkRecord(DirectoryChange& change, const Link& link,
                                     const LinkDetails& details) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord target, OpenLinkTarget(change, link.target));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord source, change.OpenEntry(link.source));
  KO_ASSIGN_OR_RETURN(const std::string source_name, source.record.Text(FieldTag::kName));
  KO_ASSIGN_OR_RETURN(const std::string target_name, target.record.Text(FieldTag::kName));
  FieldList fields = {{FieldTag::kLinkKind, link.kind},     {FieldTag::kParent, link.source},
                      {FieldTag::kSourceName, source_name}, {FieldTag::kSourceKind, source.kind},
                      {FieldTag::kTarget, link.target},     {FieldTag::kTargetName, target_name},
                      {FieldTag::kTargetKind, target.kind}};
  fields.insert(fields.end(), details.fields.begin(), details.fields.end());
  KO_ASSIGN_OR_RETURN(RecordCursor record,
                      CreateRecord(change.store(), change.file(), RecordType::kLink, fields,
                                   {.user_flags = details.flags}));
  KO_RETURN_IF_ERROR(record.Commit());
  return record.id();
}

ApiResult<RecordId> AddLink(DirectoryChange& change, const Link& link, const LinkDetails& details) {
  KO_ASSIGN_OR_RETURN(const auto existing, FindLink(change.store(), change.file(), link));
  return existing ? existing->id() : CreateLinkRecord(change, link, details);
}

ApiResult<RecordId> AddListMemberLink(DirectoryChange& change, const Link& link,
                                      const LinkDetails& details) {
  KO_ASSIGN_OR_RETURN(const RecordId id, AddLink(change, link, details));
  if (link.kind == LinkKind::kBoardListing && link.source == change.session().ReservedEntryId()) {
    StartContainerAsRead(change, link.source, link.target);
  }
  return id;
}

ApiError RemoveLink(DirectoryChange& change, LinkRecord link) {
  KO_RETURN_IF_ERROR(link.record.Delete());
  // The own post office's container holds the board's totals for all who read it.
  if (link.kind == LinkKind::kBoardListing && link.target != change.session().PostOfficeId()) {
    DeleteContainer(change, link.source, link.target);
  }
  return ApiError::kOk;
}

ApiResult<bool> RemoveLinkIfPresent(DirectoryChange& change, const Link& link) {
  KO_ASSIGN_OR_RETURN(const auto found, FindLink(change.store(), change.file(), link));
  if (found) KO_RETURN_IF_ERROR(RemoveLink(change, *found));
  return found.has_value();
}

ApiError SetLocation(DirectoryChange& change, DirectoryRecord& entry, RecordId location) {
  entry.location = location;
  return SetLinkedField(change, entry.record, FieldTag::kLocation, LinkKind::kLocation, location);
}

ApiError SetAddressLink(DirectoryChange& change, DirectoryRecord& entry, RecordId address) {
  entry.address_link = address;
  return SetLinkedField(change, entry.record, FieldTag::kAddressLink, LinkKind::kAddress, address);
}

}  // namespace ko

#include "directory/private/private_routes.h"

#include <set>
#include <vector>

#include "core/lists/record_fields.h"
#include "directory/entry_addresses.h"
#include "directory/links/link_changes.h"

namespace ko {
namespace {

// Goes on to the first entry that is a copy, or that leads nowhere.
ApiResult<DirectoryRecord> FollowPrivateChain(DirectoryRecord entry,
                                              RecordId DirectoryRecord::*next) {
  std::set<RecordId> met;
  while (entry.public_entry == 0 && entry.*next != 0 && entry.*next != entry.id()) {
    if (!met.insert(entry.id()).second) return ApiError::kLoop;
    KO_ASSIGN_OR_RETURN(entry, entry.Neighbour(entry.*next));
  }
  return entry;
}

// Its aliases go with it.
ApiError RelocatePrivateEntry(DirectoryChange& change, RecordId entry, RecordId location) {
  std::set<RecordId> met;
  for (std::vector<RecordId> waiting = {entry}; !waiting.empty();) {
    KO_ASSIGN_OR_RETURN(DirectoryRecord moved, change.OpenEntry(waiting.back()));
    waiting.pop_back();
    if (!met.insert(moved.id()).second) return ApiError::kLoop;
    const RecordReference reference = moved.record.reference();
    if (location != 0) {
      KO_RETURN_IF_ERROR(
          CheckNotAncestor(change.store(), reference, location, FieldTag::kLocation));
    }
    KO_RETURN_IF_ERROR(SetLocation(change, moved, location));
    KO_ASSIGN_OR_RETURN(const auto aliases,
                        LinksFrom(change.store(), reference, LinkKind::kAddress));
    for (const LinkRecord& alias : aliases) waiting.push_back(alias.target);
  }
  return ApiError::kOk;
}

}  // namespace

ApiResult<PrivateRoute> ResolveChain(const Session& session, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord person,
                      FollowPrivateChain(entry, &DirectoryRecord::address_link));
  if (person.public_entry != 0) return PrivateRoute{.public_entry = person.public_entry};

  KO_ASSIGN_OR_RETURN(const DirectoryRecord place,
                      FollowPrivateChain(person, &DirectoryRecord::location));
  PrivateRoute route = {.located_at = place.public_entry};
  KO_ASSIGN_OR_RETURN(route.address_text, ReadTextField(person.record, FieldTag::kAddressText));
  if (route.address_text.empty()) {
    KO_ASSIGN_OR_RETURN(route.address_text, ShownEntryName(session, person, NameOrder::kFirstLast));
  }
  if (place.id() != person.id()) {
    KO_ASSIGN_OR_RETURN(route.post_office_name, ShownEntryName(session, place));
  }
  return route;
}

ApiError Reroute(DirectoryChange& change, RecordId entry, RecordId target) {
  if (target == 0 || target == entry) return ApiError::kMissingArgument;
  KO_ASSIGN_OR_RETURN(DirectoryRecord moved, change.OpenEntry(entry));
  if (moved.public_entry != 0) return ApiError::kNotPermitted;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord through, change.OpenEntry(target));

  const bool is_user = moved.kind == EntryKind::kUser;
  if (is_user && through.kind == EntryKind::kUser) {
    KO_RETURN_IF_ERROR(
        CheckNotAncestor(change.store(), moved.record.reference(), target, FieldTag::kAddressLink));
    KO_RETURN_IF_ERROR(SetAddressLink(change, moved, target));
    if (moved.location == through.location) return ApiError::kOk;
    return RelocatePrivateEntry(change, entry, through.location);
  }
  if (through.kind != EntryKind::kPostOffice || !(is_user || moved.kind == through.kind)) {
    return ApiError::kMissingArgument;
  }
  if (moved.is_alias()) KO_RETURN_IF_ERROR(SetAddressLink(change, moved, 0));
  return RelocatePrivateEntry(change, entry, target);
}

}  // namespace ko

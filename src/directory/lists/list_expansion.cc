/*
 * Turns the members of a mailing list into recipients of one message. Both entry points first
 * collect the live users of the list, then open the directory that holds them and move it from
 * member to member, because the calls that add a recipient act on the directory's current entry.
 * One entry point names every member it can, while the other names those at other post offices and
 * adds local ones behind the list's name. Errors that concern a single member are filtered between
 * the steps, and others end the expansion.
 */
#include "directory/lists/list_expansion.h"

#include <vector>

#include "core/session/session.h"
#include "directory/entry_addresses.h"
#include "directory/links/link_record.h"
#include "directory/private/private_routes.h"
#include "ko/recipients.h"
#include "messages/recipients/addressing.h"
#include "messages/recipients/recipient_entry_list.h"

namespace ko {
namespace {

// Follows the membership links within the list's own file. Targets that no longer exist, are
// deleted or are not users are left out silently, so callers cannot tell a list of such links from
// an empty one. Any other read error ends the search.
ApiResult<std::vector<DirectoryRecord>> LiveUsersOf(const DirectoryRecord& list) {
  KO_ASSIGN_OR_RETURN(const auto links, LinksFrom(list.record.post_office(),
                                                  list.record.reference(), LinkKind::kMembership));
  std::vector<DirectoryRecord> users;
  for (const LinkRecord& link : links) {
    const Result<RecordCursor> record = OpenRecord(list.record.file(), link.target);
    if (record.status() == Status::kNoSuchRecord) continue;
    KO_RETURN_IF_ERROR(record);
    if (record->is_deleted()) continue;
    KO_ASSIGN_OR_RETURN(const DirectoryRecord member, DirectoryRecord::From(*record));
    if (member.kind == EntryKind::kUser) users.push_back(member);
  }
  return users;
}

// An error left out of this set stops the expansion. Add one only if it can concern a single
// member, since errors about the message as a whole would otherwise be lost.
ApiError PassOverMemberTrouble(ApiError error) {
  const bool is_of_member = error == ApiError::kDuplicate || error == ApiError::kNoSuchUser ||
                            error == ApiError::kUndeliverable || error == ApiError::kLoop ||
                            error == ApiError::kTextTooLong;
  return is_of_member ? ApiError::kOk : error;
}

// The public entry to which a private one leads, if there is one; else the entry itself.
ApiResult<DirectoryRecord> EntryAddressedBy(const Session& session, const DirectoryRecord& member) {
  if (member.is_public()) return member;
  KO_ASSIGN_OR_RETURN(const PrivateRoute route, ResolveChain(session, member));
  if (route.public_entry == 0) return member;
  return DirectoryRecord::Read(session.GetPostOfficeHandle(), {kDirectoryFile, route.public_entry});
}

// An alias that ends at no user would be answered like a full header.
ApiError StandOnReachable(List& directory, const DirectoryRecord& member) {
  const Session& session = directory.GetSession();
  KO_ASSIGN_OR_RETURN(const DirectoryRecord addressed, EntryAddressedBy(session, member));
  if (addressed.is_alias()) {
    KO_ASSIGN_OR_RETURN(const RecordId user, AliasTarget(session, addressed));
    // This error is among those passed over, so the expansion goes on with the next member.
    if (user == 0) return ApiError::kUndeliverable;
  }
  // The directory stands on the member's own entry, not on the public one it leads to; that one
  // served only for the check.
  return directory.GoTo(member.id()).status();
}

ApiError NameMember(List& directory, const DirectoryRecord& member, RecipientEntryList& recipients,
                    uint32_t kind) {
  KO_RETURN_IF_ERROR(StandOnReachable(directory, member));
  return directory.Create({&recipients, kind});
}

// The directory must stand on the member before the header is searched, because the search is for
// its current entry. A member already there counts as done and is not added twice.
ApiError DeliverToLocalMember(List& directory, const DirectoryRecord& member, MessageHeader& header,
                              uint32_t kind) {
  KO_RETURN_IF_ERROR(StandOnReachable(directory, member));
  KO_ASSIGN_OR_RETURN(const bool named, ContainsDirectoryEntry(header, directory));
  return named ? ApiError::kOk : AddListMember(header, kind, directory);
}

// Member ids are valid only within the list's file, so the directory has to be the one for that
// same file.
ApiResult<std::unique_ptr<List>> OpenDirectoryOf(Session& session, const DirectoryRecord& list) {
  return list.is_public() ? session.services().OpenDirectoryList(session)
                          : session.services().OpenList(session, SessionList::kPrivateDirectory);
}

}  // namespace

ApiError NameListMembers(Session& session, const DirectoryRecord& list,
                         RecipientEntryList& recipients, uint32_t kind) {
  KO_ASSIGN_OR_RETURN(const auto members, LiveUsersOf(list));
  KO_ASSIGN_OR_RETURN(const auto directory, OpenDirectoryOf(session, list));
  bool any_named = false;
  for (const DirectoryRecord& member : members) {
    const ApiError named = NameMember(*directory, member, recipients, KindOfNamedMember(kind));
    KO_RETURN_IF_ERROR(PassOverMemberTrouble(named));
    any_named = any_named || IsOk(named);
  }
  // Of three members, one named and two duplicates give `kOk`, but three duplicates give
  // `kFailed`. A list without live users gives `kOk`.
  return any_named || members.empty() ? ApiError::kOk : ApiError::kFailed;
}

ApiError AddMembersBehindListName(Session& session, const DirectoryRecord& list,
                                  RecipientEntryList& recipients, uint32_t kind) {
  KO_ASSIGN_OR_RETURN(const auto members, LiveUsersOf(list));
  KO_ASSIGN_OR_RETURN(const auto directory, OpenDirectoryOf(session, list));
  for (const DirectoryRecord& member : members) {
    const bool is_local = member.IsLocal(session.PostOfficeId());
    if (!is_local) kind = KindOfNamedMember(kind);
    KO_RETURN_IF_ERROR(PassOverMemberTrouble(
        is_local ? DeliverToLocalMember(*directory, member, recipients.header(), kind)
                 : NameMember(*directory, member, recipients, kind)));
  }
  // It is no failure if no member was added, unlike in `NameListMembers`.
  return ApiError::kOk;
}

// Mapping a kind twice gives the same as mapping it once, so callers may pass one that is already
// mapped.
uint32_t KindOfNamedMember(uint32_t kind) {
  if (kind == KO_RECIPIENT_TO_LIST) return KO_RECIPIENT_TO;
  return kind == KO_RECIPIENT_CC_LIST ? KO_RECIPIENT_CC : kind;
}

}  // namespace ko

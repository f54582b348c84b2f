/*
 * Moves entries between post offices, turns entries into aliases and back, and switches whether a
 * user is counted. The functions keep a copy of the entry as it was, write its links and fields,
 * and then hand both states to SettleChangedEntry, which brings the active-user count and the
 * mailbox into line. When an entry moves, its aliases are moved and settled one by one before the
 * entry itself is settled. Loops are looked for before a link is written.
 */
#include "directory/entries/entry_routing.h"

#include <set>
#include <vector>

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "directory/entries/entry_standing.h"
#include "directory/links/link_changes.h"

namespace ko {
namespace {

// There are two ways to say "here", and each kind of entry stores one of them.
ApiResult<RecordId> StoredLocation(const DirectoryChange& change, EntryKind kind,
                                   RecordId location) {
  const RecordId own = change.session().PostOfficeId();
  // With 5 as the own id, a user sent to 0 or to 5 is stored with 5, and a post office sent to
  // either is stored with 0 unless there is a mobile owner. Any other location is stored as given.
  if (location != 0 && location != own) return location;
  if (kind != EntryKind::kPostOffice) return own;
  KO_ASSIGN_OR_RETURN(const bool mobile, HasMobileOwner(change));
  return mobile ? own : 0;
}

// Answers whether the entry has moved. Its standing is left to the caller.
ApiResult<bool> Relocate(DirectoryChange& change, DirectoryRecord& entry, RecordId wanted) {
  KO_ASSIGN_OR_RETURN(const RecordId location, StoredLocation(change, entry.kind, wanted));
  // Both sides are in the stored form by now, so an entry sent to where it already is writes
  // nothing, and its aliases are not visited.
  if (location == entry.location) return false;
  KO_RETURN_IF_ERROR(
      CheckNotAncestor(change.store(), entry.record.reference(), location, FieldTag::kLocation));
  KO_RETURN_IF_ERROR(SetLocation(change, entry, location));
  return true;
}

// Aliases of aliases too.
ApiResult<std::vector<RecordId>> AliasesOf(const DirectoryChange& change, RecordId original) {
  // The list is result and queue in one: the loop appends to it while reading it, so it goes by
  // index, which survives a reallocation.
  std::vector<RecordId> found = {original};
  std::set<RecordId> met = {original};
  for (size_t i = 0; i < found.size(); ++i) {
    KO_ASSIGN_OR_RETURN(const auto links,
                        LinksFrom(change.store(), {change.file(), found[i]}, LinkKind::kAddress));
    for (const LinkRecord& link : links) {
      // An entry that is reached twice ends the search. With links from A to B and from B to A,
      // the second link finds A already met and the answer is kLoop.
      if (!met.insert(link.target).second) return ApiError::kLoop;
      found.push_back(link.target);
    }
  }
  // The original was only the seed. The caller has moved it already and settles it separately.
  found.erase(found.begin());
  return found;
}

ApiError RelocateWithAliases(DirectoryChange& change, DirectoryRecord& entry, RecordId location,
                             OldMailbox old_mailbox) {
  KO_ASSIGN_OR_RETURN(const bool moved, Relocate(change, entry, location));
  if (!moved) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const std::vector<RecordId> aliases, AliasesOf(change, entry.id()));
  for (const RecordId id : aliases) {
    KO_ASSIGN_OR_RETURN(DirectoryRecord alias, change.OpenEntry(id));
    // Has to be taken before Relocate changes the alias, or the settling would compare the new
    // state with itself.
    const DirectoryRecord before = alias;
    KO_RETURN_IF_ERROR(Relocate(change, alias, location));
    KO_RETURN_IF_ERROR(SettleChangedEntry(change, before, alias, old_mailbox));
  }
  return ApiError::kOk;
}

ApiError Readdress(DirectoryChange& change, DirectoryRecord& entry, RecordId original,
                   RecordId location, OldMailbox old_mailbox) {
  const DirectoryRecord before = entry;
  KO_RETURN_IF_ERROR(SetAddressLink(change, entry, original));
  KO_RETURN_IF_ERROR(RelocateWithAliases(change, entry, location, old_mailbox));
  // Here old_mailbox applies to the aliases alone. The entry's own mailbox is kept, and MakeAlias
  // deals with it afterwards.
  return SettleChangedEntry(change, before, entry, OldMailbox::kKeep);
}

ApiError MakeAlias(DirectoryChange& change, DirectoryRecord& entry, const DirectoryRecord& original,
                   OldMailbox old_mailbox) {
  if (entry.kind == EntryKind::kPostOffice) return ApiError::kBadAddress;
  KO_RETURN_IF_ERROR(Readdress(change, entry, original.id(), original.location, old_mailbox));
  KO_RETURN_IF_ERROR(RemoveLinkIfPresent(
      change, {LinkKind::kRights, change.session().PostOfficeId(), entry.id()}));
  // GiveUpMailbox judges the entry as it now stands, so it comes after the new address and
  // location are written.
  return GiveUpMailbox(change, entry, old_mailbox);
}

}  // namespace

ApiError MoveEntryToPostOffice(DirectoryChange& change, RecordId entry, RecordId location,
                               OldMailbox old_mailbox) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord moved, change.OpenEntry(entry));
  const DirectoryRecord before = moved;
  KO_RETURN_IF_ERROR(RelocateWithAliases(change, moved, location, old_mailbox));
  return SettleChangedEntry(change, before, moved, old_mailbox);
}

ApiError ChangeEntryAddress(DirectoryChange& change, RecordId entry, RecordId address,
                            OldMailbox old_mailbox) {
  if (address == 0) address = change.session().PostOfficeId();
  KO_ASSIGN_OR_RETURN(DirectoryRecord changed, change.OpenEntry(entry));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord target, change.OpenEntry(address));
  KO_RETURN_IF_ERROR(
      CheckNotAncestor(change.store(), {change.file(), entry}, address, FieldTag::kAddressLink));
  if (target.kind == EntryKind::kUser) return MakeAlias(change, changed, target, old_mailbox);
  // An entry that is no alias has no address to end, so it stays where it is and the call still
  // succeeds.
  if (!changed.is_alias()) return ApiError::kOk;
  // An alias sent to post office 9 goes to live in 9; sent to a board whose location is 7, it goes
  // to 7.
  const RecordId location = target.kind == EntryKind::kPostOffice ? address : target.location;
  return Readdress(change, changed, 0, location, old_mailbox);
}

ApiError SetEntryUncounted(DirectoryChange& change, RecordId entry, bool uncounted) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord user, change.OpenEntry(entry));
  if (user.kind != EntryKind::kUser) return ApiError::kFailed;
  if (user.is_uncounted() == uncounted) return ApiError::kOk;
  const DirectoryRecord before = user;
  KO_RETURN_IF_ERROR(user.record.ChangeFlags(kUncountedUserFlag,
                                             uncounted ? FlagChange::kSet : FlagChange::kClear));
  KO_RETURN_IF_ERROR(change.CommitEntry(user.record));
  return SettleChangedEntry(change, before, user, OldMailbox::kKeep);
}

}  // namespace ko

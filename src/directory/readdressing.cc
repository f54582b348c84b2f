#include "directory/readdressing.h"

#include <optional>
#include <string>
#include <vector>

#include "core/session/session.h"
#include "core/values/name_text.h"
#include "directory/directory_list.h"
#include "directory/entries/entry_texts.h"
#include "directory/updates/directory_updates.h"

namespace ko {
namespace {

// The target 0 is the own post office. Without a text, the entry keeps the one that it has.
ApiError RouteThrough(DirectoryChange& change, const DirectoryRecord& entry, RecordId target,
                      std::optional<std::string_view> address_text, OldMailbox old_mailbox) {
  KO_RETURN_IF_ERROR(QueueDirectoryChange(change, entry.id(), EntryChange::kChanged));
  bool moves = !entry.is_alias();
  if (moves && target != 0) {
    KO_ASSIGN_OR_RETURN(const DirectoryRecord through, change.OpenEntry(target));
    moves = through.kind == EntryKind::kPostOffice;
  }
  KO_RETURN_IF_ERROR(moves ? MoveEntryToPostOffice(change, entry.id(), target, old_mailbox)
                           : ChangeEntryAddress(change, entry.id(), target, old_mailbox));
  return address_text ? SetAddressText(change, entry.id(), *address_text) : ApiError::kOk;
}

std::optional<std::string_view> NewAddressText(const DirectoryRecord& entry,
                                               const LeadingName& address) {
  const bool unknown = address.entry == 0;
  if (unknown && address.rest != "") return address.rest;
  if (entry.kind == EntryKind::kPostOffice) return "";
  return unknown ? std::nullopt : address.rest;
}

// What follows the name in the entry's address text, if that begins with it.
ApiResult<std::optional<std::string>> AddressTextAfter(const Session& session,
                                                       const RecordCursor& entry,
                                                       std::string_view name) {
  KO_ASSIGN_OR_RETURN(const std::string text, ReadTextField(entry, FieldTag::kAddressText));
  KO_ASSIGN_OR_RETURN(const bool begins,
                      session.Text().BeginsWith(text, name, kSessionCodePage, 0));
  if (!begins) return std::nullopt;
  return text.substr(name.size());
}

ApiResult<std::vector<RecordId>> EntriesWithAddressStart(const Session& session,
                                                         std::string_view name) {
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(
      IndexHandle index,
      OpenFilteredIndex(store, {kDirectoryFile, kEntriesByAddressText},
                        {SearchKey::Text(0, AsBytes(name), MatchMode::kAtOrAbove)}));
  std::vector<RecordId> entries;
  for (;;) {
    KO_ASSIGN_OR_RETURN(const auto next, IfFound(index.NextKey()));
    if (!next) return entries;
    KO_ASSIGN_OR_RETURN(const RecordCursor entry, OpenRecord(store, *next));
    KO_ASSIGN_OR_RETURN(const auto rest, AddressTextAfter(session, entry, name));
    if (!rest) return entries;
    entries.push_back(next->id);
  }
}

bool AwaitsRoute(const Session& session, const DirectoryRecord& entry) {
  if (entry.record.is_deleted() || entry.is_alias() || !IsReaddressable(session, entry)) {
    return false;
  }
  return entry.location == (entry.kind == EntryKind::kUser ? session.PostOfficeId() : 0);
}

// Answers whether the candidate has taken the route. It was found without the lock.
ApiResult<bool> Adopt(Session& session, RecordId candidate, RecordId named, std::string_view name) {
  KO_ASSIGN_OR_RETURN(DirectoryChange change, DirectoryChange::Begin(session));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry,
                      DirectoryRecord::Read(change.store(), {kDirectoryFile, candidate}));
  if (candidate == named || !AwaitsRoute(session, entry)) return false;
  KO_ASSIGN_OR_RETURN(std::optional<std::string> rest,
                      AddressTextAfter(session, entry.record, name));
  if (!rest || !(rest->empty() || rest->starts_with(' '))) return false;
  rest->erase(0, rest->find_first_not_of(' '));

  // Nobody has asked for this entry to change, so it must not lose any mail.
  const ApiError routed = RouteThrough(change, entry, named, *rest, OldMailbox::kRemoveIfEmpty);
  if (routed == ApiError::kLoop || routed == ApiError::kBadAddress) return false;
  KO_RETURN_IF_ERROR(routed);
  KO_RETURN_IF_ERROR(change.Commit());
  return true;
}

// Answers whether there were any.
ApiResult<bool> AdoptAddressedEntries(Session& session, RecordId named, std::string_view name) {
  KO_ASSIGN_OR_RETURN(const auto candidates, EntriesWithAddressStart(session, name));
  bool any = false;
  for (const RecordId candidate : candidates) {
    KO_ASSIGN_OR_RETURN(const bool adopted, Adopt(session, candidate, named, name));
    any = any || adopted;
  }
  return any;
}

ApiError AdoptUnderEitherSpelling(Session& session, RecordId named) {
  KO_ASSIGN_OR_RETURN(
      const DirectoryRecord entry,
      DirectoryRecord::Open(session.GetPostOfficeHandle(), {kDirectoryFile, named}));
  if (entry.kind != EntryKind::kUser && entry.kind != EntryKind::kPostOffice) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const std::string parts, entry.record.Text(FieldTag::kName));
  if (parts.empty()) return ApiError::kOk;

  const std::string name = JoinPairLastFirst(parts);
  KO_ASSIGN_OR_RETURN(const bool adopted, AdoptAddressedEntries(session, named, name));
  const bool one_part = name == parts;
  if (adopted && one_part) return ApiError::kOk;
  return AdoptAddressedEntries(session, named, QuoteText(name)).status();
}

}  // namespace

bool IsReaddressable(const Session& session, const DirectoryRecord& entry) {
  return (entry.kind == EntryKind::kUser || entry.kind == EntryKind::kPostOffice) &&
         entry.is_public() && entry.id() != session.PostOfficeId();
}

ApiError ReaddressEntry(DirectoryChange& change, RecordId entry, std::string_view address,
                        OldMailbox old_mailbox) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord changed, change.OpenEntry(entry));
  if (!IsReaddressable(change.session(), changed)) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const auto names, DirectoryList::Open(change.session()));
  KO_ASSIGN_OR_RETURN(const LeadingName target, names->FindByLeadingName(address));
  KO_RETURN_IF_ERROR(
      RouteThrough(change, changed, target.entry, NewAddressText(changed, target), old_mailbox));
  SendUpdatesIfDue(change);
  return ApiError::kOk;
}

void AdoptPendingAddresses(DirectoryChange& change, RecordId named) {
  change.AfterCommit(
      [&session = change.session(), named] { return AdoptUnderEitherSpelling(session, named); });
}

}  // namespace ko

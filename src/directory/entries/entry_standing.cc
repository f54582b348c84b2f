/*
 * Keeps the active-user count in the post office record, and the mailbox of an entry, in step with
 * the entry's fields. ActiveUsersIn and NeedsMailbox are asked about the entry before and after a
 * change, and the Settle functions act on the difference. Count and mailbox fields are written at
 * once, but mailbox files are deleted in a step that waits for the commit.
 */
#include "directory/entries/entry_standing.h"

#include "core/lists/folder_totals.h"
#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "directory/entries/mailbox_removal.h"
#include "postoffice/settings.h"

namespace ko {
namespace {

// A number and not a bool, so that callers can subtract two states or negate one.
int ActiveUsersIn(const DirectoryChange& change, const DirectoryRecord& entry) {
  return entry.IsActiveUser(change.session().PostOfficeId()) ? 1 : 0;
}

ApiError AddActiveUsers(const DirectoryChange& change, int more) {
  // Most differences that matter to no one end here, without opening the post office record.
  if (more == 0) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(RecordCursor record, OpenRecord(change.store(), kPostOfficeRecord));
  KO_ASSIGN_OR_RETURN(const uint32_t count, record.NumberOr(FieldTag::kActiveUserCount, 0));
  KO_RETURN_IF_ERROR(record.Set(FieldTag::kActiveUserCount, AddToTotal(count, more)));
  return MapStatusToApiError(record.Commit());
}

// Tells whether a mailbox is due by the entry's fields, not whether it has one. A board in the
// public directory is due one wherever it is, a post office only while its location is 0, and a
// user only when living here with no mobile owner set.
ApiResult<bool> NeedsMailbox(const DirectoryChange& change, const DirectoryRecord& entry) {
  if (!entry.is_public()) return false;
  if (entry.kind == EntryKind::kBoard) return true;
  if (entry.kind == EntryKind::kPostOffice) return entry.location == 0;
  if (!entry.IsUserAt(change.session().PostOfficeId())) return false;
  KO_ASSIGN_OR_RETURN(const bool mobile, HasMobileOwner(change));
  return !mobile;
}

ApiError ProvideMailbox(DirectoryChange& change, DirectoryRecord& entry,
                        std::string_view password) {
  KO_ASSIGN_OR_RETURN(const bool needed, NeedsMailbox(change, entry));
  // An entry that still has a mailbox keeps that one, so settling it again gives no second.
  return needed && entry.mailbox.is_null() ? change.GiveMailbox(entry, password) : ApiError::kOk;
}

void DeleteMailboxAfterCommit(DirectoryChange& change, const DirectoryRecord& entry) {
  // The mailbox and the owner's id are copied, because GiveUpMailbox clears the entry's mailbox
  // right after this. The session is held by reference and must live until the step runs.
  change.AfterCommit([&session = change.session(), mailbox = entry.mailbox, owner = entry.id()] {
    return DeleteMailbox(session.GetPostOffice(), mailbox, owner);
  });
}

}  // namespace

ApiResult<bool> HasMobileOwner(const DirectoryChange& change) {
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenRecord(change.store(), kPostOfficeRecord));
  KO_ASSIGN_OR_RETURN(const RecordId owner, record.NumberOr(FieldTag::kMobileOwner, 0));
  return owner != 0;
}

ApiError SettleNewEntry(DirectoryChange& change, DirectoryRecord& entry,
                        std::string_view password) {
  KO_RETURN_IF_ERROR(AddActiveUsers(change, ActiveUsersIn(change, entry)));
  return ProvideMailbox(change, entry, password);
}

ApiError SettleChangedEntry(DirectoryChange& change, const DirectoryRecord& before,
                            DirectoryRecord& entry, OldMailbox old_mailbox) {
  // A user who moves away gives 0 - 1 = -1, and one who arrives gives 1 - 0 = 1.
  KO_RETURN_IF_ERROR(
      AddActiveUsers(change, ActiveUsersIn(change, entry) - ActiveUsersIn(change, before)));
  KO_ASSIGN_OR_RETURN(const bool needed_before, NeedsMailbox(change, before));
  if (needed_before) KO_RETURN_IF_ERROR(GiveUpMailbox(change, entry, old_mailbox));
  return ProvideMailbox(change, entry, {});
}

ApiError SettleDeletedEntry(DirectoryChange& change, const DirectoryRecord& entry) {
  if (!entry.mailbox.is_null()) DeleteMailboxAfterCommit(change, entry);
  return AddActiveUsers(change, -ActiveUsersIn(change, entry));
}

ApiError GiveUpMailbox(DirectoryChange& change, DirectoryRecord& entry, OldMailbox old_mailbox) {
  if (old_mailbox == OldMailbox::kKeep || entry.mailbox.is_null()) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const bool needed, NeedsMailbox(change, entry));
  if (needed) return ApiError::kOk;
  if (old_mailbox == OldMailbox::kRemoveIfEmpty) {
    // Or mail could come between the look and the removal, and go with the mailbox.
    KO_RETURN_IF_ERROR(change.HoldMailboxLock(entry.mailbox));
    KO_ASSIGN_OR_RETURN(const bool holds_mail, HoldsMessages(change.store(), entry.mailbox));
    if (holds_mail) return ApiError::kOk;
  }
  DeleteMailboxAfterCommit(change, entry);
  // The fields and entry.mailbox are cleared together, so that a later ProvideMailbox on the same
  // entry sees that it has none.
  KO_RETURN_IF_ERROR(DeleteField(entry.record, FieldTag::kMailbox));
  KO_RETURN_IF_ERROR(DeleteField(entry.record, FieldTag::kMailboxGeneration));
  entry.mailbox = {};
  return change.CommitEntry(entry.record);
}

}  // namespace ko

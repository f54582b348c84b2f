/*
 * Collects the ids of changed entries in the session's queue and turns them into one update
 * message. QueueDirectoryChange filters out what others need not hear of, then queues through
 * QueueIfReplicated, either at once or after the commit. SendDirectoryUpdates takes the whole
 * queue, reads the entries afresh for their text and mails it; if that fails, the records return
 * to the queue. Both ends ask IsEntryReplicated, so an entry that stops being replicated in
 * between is left out.
 */
#include "directory/updates/directory_updates.h"

#include <set>
#include <string>
#include <vector>

#include "core/session/session.h"
#include "directory/directory_services.h"
#include "directory/entries/property_flags.h"
#include "directory/entry_addresses.h"
#include "directory/updates/update_message.h"
#include "directory/updates/update_text.h"
#include "messages/message.h"

namespace ko {
namespace {

constexpr uint32_t kReplicatedPropFlag = 0x1;

ApiResult<DirectoryRecord> ReadPublicEntry(const Session& session, RecordId entry) {
  return DirectoryRecord::Read(session.GetPostOfficeHandle(), {kDirectoryFile, entry});
}

ApiResult<bool> IsSettingOn(Session& session, AttributeId setting) {
  KO_ASSIGN_OR_RETURN(const uint32_t value, session.GetNumber(setting));
  return value != 0;
}

// Runs before the change for a lost name, while the old name can still be read, and after the
// commit otherwise, when a new entry can be read as well.
ApiError QueueIfReplicated(Session& session, RecordId entry, EntryChange what) {
  KO_ASSIGN_OR_RETURN(const bool replicated, IsEntryReplicated(session, entry));
  if (!replicated) return ApiError::kOk;
  DirectoryChangeRecord record = {entry, what == EntryChange::kUnicodeChanged};
  if (what == EntryChange::kLosesName) {
    KO_ASSIGN_OR_RETURN(const DirectoryRecord before, ReadPublicEntry(session, entry));
    KO_ASSIGN_OR_RETURN(const std::string name, ShownEntryName(session, before));
    // Nobody has heard of a board or a list that is still waiting for its first name.
    if (name.empty() && HasListMark(before.kind)) return ApiError::kOk;
    record.former = {name, EntryKindLetter(before, session.PostOfficeId())};
  }
  ChangeQueueOf(session).Add(std::move(record));
  return ApiError::kOk;
}

// An error for one entry gives up the whole text, so that SendDirectoryUpdates can put all the
// changes back together.
ApiResult<std::string> UpdateText(Session& session,
                                  const std::vector<DirectoryChangeRecord>& changes) {
  std::string text;
  for (const DirectoryChangeRecord& change : changes) {
    KO_ASSIGN_OR_RETURN(const bool replicated, IsEntryReplicated(session, change.entry));
    if (!replicated) continue;
    KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, ReadPublicEntry(session, change.entry));
    KO_ASSIGN_OR_RETURN(const std::string block, FormatEntryUpdate(session, entry, change));
    text += block;
  }
  return text;
}

}  // namespace

ChangeQueue& ChangeQueueOf(Session& session) {
  return dynamic_cast<DirectoryServices&>(session.services()).change_queue();
}

ApiResult<bool> AreUpdatesOn(Session& session) {
  return session.own_post_office().automatic_updates() ? IsSettingOn(session, KO_ATTR_SEND_UPDATES)
                                                       : false;
}

// A user is replicated when every entry on his way is, up to and with the first post office.
ApiResult<bool> IsEntryReplicated(Session& session, RecordId entry) {
  // The set stops a ring of entries: if 5 leads to 7 and 7 back to 5, the second insert of 5 fails
  // and the answer is false. For user 5 at post office 9, both 5 and 9 need the flag, and the walk
  // ends with true at 9.
  for (std::set<RecordId> met; met.insert(entry).second;) {
    KO_ASSIGN_OR_RETURN(const DirectoryRecord hop, ReadPublicEntry(session, entry));
    // Only the entry asked about is tested for this; a board or list goes by its one setting and
    // has no way to follow.
    if (met.size() == 1 && HasListMark(hop.kind)) {
      return IsSettingOn(session, KO_ATTR_SEND_BOARD_UPDATES);
    }
    KO_ASSIGN_OR_RETURN(const EntryPropFlags properties, GetEntryPropFlags(session, entry));
    if ((properties.flags & kReplicatedPropFlag) == 0) return false;
    entry = EntryPostOffice(session, hop);
    if (hop.kind == EntryKind::kPostOffice || entry == 0) return true;
  }
  return false;
}

ApiError QueueDirectoryChange(DirectoryChange& change, RecordId entry, EntryChange what) {
  Session& session = change.session();
  if (!change.is_public() || entry == session.ReservedEntryId()) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const bool on, AreUpdatesOn(session));
  if (!on) return ApiError::kOk;
  if (what == EntryChange::kLosesName) return QueueIfReplicated(session, entry, what);
  change.AfterCommit([&session, entry, what] { return QueueIfReplicated(session, entry, what); });
  return ApiError::kOk;
}

void SendUpdatesIfDue(DirectoryChange& change) {
  change.AfterCommit([&session = change.session()] {
    return ChangeQueueOf(session).is_full() ? SendDirectoryUpdates(session) : ApiError::kOk;
  });
}

ApiError SendDirectoryUpdates(Session& session) {
  ChangeQueue& queue = ChangeQueueOf(session);
  std::vector<DirectoryChangeRecord> changes = queue.TakeAll();
  const ApiError sent = [&]() -> ApiError {
    KO_ASSIGN_OR_RETURN(const std::string text, UpdateText(session, changes));
    // Changes that yield no text, such as that of a deleted board, count as sent and are not put
    // back.
    if (text.empty()) return ApiError::kOk;
    KO_ASSIGN_OR_RETURN(const auto message, Message::OpenNew(session));
    return SendUpdateMessage(*message, text);
  }();
  // Other post offices still have to hear of these, at the next send.
  if (sent != ApiError::kOk) queue.PutBack(std::move(changes));
  return sent;
}

}  // namespace ko

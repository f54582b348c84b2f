/*
 * Tells the members of a bulletin board that it is about to go. SendBoardDeleteUpdates first
 * passes the gates of setting, right, same post office and replication, then gathers the listings
 * and the deletion text, flushes the queued changes and writes to the members in groups. The text
 * has to be made while the board still exists, because its name and address are read from its
 * record.
 */
#include "directory/updates/board_deletion.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/session/same_post_office.h"
#include "core/session/session.h"
#include "core/string_table.h"
#include "directory/directory_list.h"
#include "directory/links/link_record.h"
#include "directory/updates/directory_updates.h"
#include "directory/updates/update_message.h"
#include "directory/updates/update_text.h"
#include "ko/recipients.h"
#include "messages/message.h"
#include "messages/recipients/recipient_entry_list.h"

namespace ko {
namespace {

// A board with 45 members takes three messages, of 20, 20 and 5.
constexpr size_t kMembersPerMessage = 20;

// The one to whom the announcement is addressed when the member is a post office.
std::string AdministratorAt(Session& session, RecordId post_office) {
  // An own name that is unset or cannot be read stays empty, and falls back to the same standard
  // word that other post offices get.
  std::string name;
  if (post_office == session.PostOfficeId()) {
    name = session.GetText(KO_ATTR_ADMINISTRATOR_NAME).value_or({});
  }
  return name.empty() ? std::string(LoadStringA(StringId::kAdministrator)) : name;
}

ApiError AnnounceTo(Session& session, std::span<const RecordId> members, std::string_view text) {
  KO_ASSIGN_OR_RETURN(const auto message, Message::OpenNew(session));
  KO_ASSIGN_OR_RETURN(const auto header, message->HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const auto recipients,
                      RecipientEntryList::Open(header, TypeSet(KO_RECIPIENTS_WITH_MENTIONS)));
  KO_ASSIGN_OR_RETURN(const auto directory, DirectoryList::Open(session));
  // Add is given the list and not the id, so the list has to stand on the member first.
  // SendUpdateMessage later adds the updates board to these recipients.
  for (const RecordId member : members) {
    KO_RETURN_IF_ERROR(directory->GoTo(member));
    KO_RETURN_IF_ERROR(
        recipients->Add(*directory, KO_RECIPIENT_TO_MARKED, AdministratorAt(session, member)));
  }
  return SendUpdateMessage(*message, text);
}

// Answers -1 unless the own post office is one of them.
ApiResult<std::vector<RecordId>> MembersOfListedBoard(const Session& session, RecordId board) {
  KO_ASSIGN_OR_RETURN(
      const auto listings,
      LinksFrom(session.GetPostOfficeHandle(), {kDirectoryFile, board}, LinkKind::kBoardListing));
  std::vector<RecordId> members(listings.size());
  std::ranges::transform(listings, members.begin(), &Link::target);
  if (std::ranges::find(members, session.PostOfficeId()) == members.end()) return ApiError::kFailed;
  return members;
}

}  // namespace

ApiError SendBoardDeleteUpdates(Session& session, List& boards) {
  KO_ASSIGN_OR_RETURN(const bool on, AreUpdatesOn(session));
  if (!on) return ApiError::kOk;
  if (!session.HasRight(KO_RIGHT_BOARDS)) return ApiError::kNotPermitted;
  // The list's ids would name some other board here.
  KO_ASSIGN_OR_RETURN(const bool same, IsSamePostOffice(session, boards.GetSession()));
  if (!same) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const RecordId id, boards.GetNumber(KO_ATTR_CURRENT_ITEM));
  if (id == session.ReservedEntryId()) return ApiError::kNotPermitted;
  KO_ASSIGN_OR_RETURN(const bool replicated, IsEntryReplicated(session, id));
  if (!replicated) return ApiError::kOk;

  // What has to be read comes before the first send, so a failure up to here leaves the queue as
  // it was.
  KO_ASSIGN_OR_RETURN(const std::vector<RecordId> members, MembersOfListedBoard(session, id));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord board,
                      DirectoryRecord::Open(session.GetPostOfficeHandle(), {kDirectoryFile, id}));
  KO_ASSIGN_OR_RETURN(const std::string text, FormatBoardDeletion(session, board));
  KO_RETURN_IF_ERROR(SendDirectoryUpdates(session));
  // A failure stops the loop, but the groups before it have been sent by then.
  for (std::span<const RecordId> rest = members; !rest.empty();) {
    const size_t count = std::min(rest.size(), kMembersPerMessage);
    KO_RETURN_IF_ERROR(AnnounceTo(session, rest.first(count), text));
    rest = rest.subspan(count);
  }
  return ApiError::kOk;
}

}  // namespace ko

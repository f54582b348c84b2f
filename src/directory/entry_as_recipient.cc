#include "directory/entry_as_recipient.h"

#include <initializer_list>
#include <string>

#include "core/session/session.h"
#include "directory/boards/combined_board_list.h"
#include "directory/directory_list.h"
#include "messages/recipients/addressing.h"
#include "messages/recipients/recipient_entry_list.h"

namespace ko {
namespace {

ApiError AddMailingList(Session& session, const DirectoryRecord& entry, const NewItem& recipient) {
  const SessionList which =
      entry.is_public() ? SessionList::kPublicLists : SessionList::kPrivateLists;
  KO_ASSIGN_OR_RETURN(const auto lists, session.services().OpenList(session, which));
  KO_RETURN_IF_ERROR(lists->GoTo(entry.id()));
  return lists->Create(recipient);
}

// Only those who see a board's listing or its offer may post to it.
ApiError AddVisibleBoard(Session& session, const DirectoryRecord& entry, const NewItem& recipient) {
  KO_ASSIGN_OR_RETURN(const std::string name,
                      ReadPrefixedString(entry.record, FieldTag::kName, kListMark));
  for (const ObjectType type : {KO_OBJECT_COMBINED_BOARDS, KO_OBJECT_OFFERED_BOARDS}) {
    KO_ASSIGN_OR_RETURN(const auto boards, CombinedBoardList::Open(session, type));
    KO_ASSIGN_OR_RETURN(const ItemId found, boards->Match(KO_ATTR_NAME, name, KO_MATCH_EXACT));
    if (found != kNoItem) return boards->Create(recipient);
  }
  return ApiError::kFailed;
}

ApiError AddLocalUserByName(DirectoryList& directory, MessageHeader& header, uint32_t kind,
                            std::string_view name) {
  const SavedPosition saved(directory);
  KO_ASSIGN_OR_RETURN(const ItemId found, directory.Match(KO_ATTR_NAME, name, KO_MATCH_EXACT));
  if (found == kNoItem) return ApiError::kUndeliverable;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord user, directory.OpenCurrentEntry());
  if (user.kind != EntryKind::kUser || user.location != directory.GetSession().PostOfficeId()) {
    return ApiError::kUndeliverable;
  }
  return AddDirectoryEntry(header, kind, directory);
}

ApiError AddNameAtPostOffice(DirectoryList& directory, MessageHeader& header, uint32_t kind,
                             std::string_view name) {
  if (name.empty()) return ApiError::kUndeliverable;
  const Session& session = directory.GetSession();
  const bool is_own = directory.is_public() && directory.Current() == session.PostOfficeId();
  const bool gets_no_copy = kind == KO_RECIPIENT_TO_MARKED || kind == KO_RECIPIENT_CC_MARKED ||
                            kind == KO_RECIPIENT_BLIND_MARKED;
  if (is_own && !session.IsMobileSession() && !gets_no_copy) {
    return AddLocalUserByName(directory, header, kind, name);
  }
  return AddRoutedName(header, kind, name, directory);
}

}  // namespace

ApiError AddEntryAsRecipient(DirectoryList& directory, RecipientEntryList& recipients,
                             uint32_t kind, std::string_view name) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, directory.OpenCurrentEntry());
  switch (entry.kind) {
    case EntryKind::kPostOffice:
      if (!entry.is_alias()) return AddNameAtPostOffice(directory, recipients.header(), kind, name);
      [[fallthrough]];
    case EntryKind::kUser:
      return AddDirectoryEntry(recipients.header(), kind, directory);
    case EntryKind::kList:
      return AddMailingList(directory.GetSession(), entry, {&recipients, kind, name});
    case EntryKind::kBoard:
      return AddVisibleBoard(directory.GetSession(), entry, {&recipients, kind, name});
    default:
      return ApiError::kFailed;
  }
}

}  // namespace ko

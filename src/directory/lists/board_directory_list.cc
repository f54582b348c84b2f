/*
 * Serves the mailing lists of the public directory file, leaving storage and editing to
 * `DirectorySubList`. It adds two things: names that are shown with the mark but searched for
 * without it, and its own way of turning a list into recipients. That second path is entered
 * through the base class's `Create`, while the message header is being changed. It then hands the
 * list to another post office, names the members one by one, or puts the list's name in the header
 * and adds the members behind it.
 */
#include "directory/lists/board_directory_list.h"

#include <string>

#include "core/session/session.h"
#include "directory/directory_list.h"
#include "directory/entry_addresses.h"
#include "directory/lists/list_expansion.h"
#include "ko/recipients.h"
#include "messages/recipients/addressing.h"
#include "messages/recipients/recipient_entry_list.h"

namespace ko {
namespace {

// The post office at which the list lives will expand it.
ApiError AddListOfOtherPostOffice(RecordId post_office, std::string_view name,
                                  RecipientEntryList& recipients, uint32_t kind) {
  // `Create` acts on the entry where the directory stands, so the move to the post office has to
  // succeed first.
  KO_ASSIGN_OR_RETURN(const auto directory, DirectoryList::Open(recipients.GetSession()));
  KO_RETURN_IF_ERROR(directory->GoTo(post_office));
  return directory->Create({&recipients, KindOfNamedMember(kind), name});
}

}  // namespace

ApiResult<std::unique_ptr<BoardDirectoryList>> BoardDirectoryList::Open(Session& session) {
  std::unique_ptr<BoardDirectoryList> list(
      new BoardDirectoryList(session, KO_OBJECT_PUBLIC_LISTS, kDirectoryFile));
  KO_RETURN_IF_ERROR(list->Init());
  return list;
}

ApiResult<AttributeValue> BoardDirectoryList::GetAttribute(AttributeId id) {
  switch (id) {
    case KO_ATTR_NAME:
      return TextValue(ReadCurrentString(FieldTag::kName, kListMark));
    case KO_ATTR_NAME_SIZE: {
      KO_ASSIGN_OR_RETURN(const std::string name, GetText(KO_ATTR_NAME));
      // Measured on the name as shown, so the mark counts too: a shown name of 6 bytes answers 7.
      // An empty name answers 0, not 1.
      return AttributeValue::Number(name.empty() ? 0 : static_cast<uint32_t>(name.size()) + 1);
    }
    case KO_ATTR_LOCATION_NAME:
      return AskPublicEntry(GetSession(), Current(), id);
    default:
      return DirectorySubList::GetAttribute(id);
  }
}

ApiResult<ItemId> BoardDirectoryList::Match(AttributeId id, const AttributeInput& value,
                                            MatchFlags flags) {
  // The base class drops the mark for a search for the nearest name.
  const bool drops_mark = id == KO_ATTR_NAME && (flags & KO_MATCH_NEAREST) == 0;
  return RecordList::Match(id, drops_mark ? WithoutListMark(value.Text()) : value, flags);
}

ApiError BoardDirectoryList::AddAsRecipient(RecipientEntryList& recipients, uint32_t kind) {
  Session& session = GetSession();
  KO_ASSIGN_OR_RETURN(const DirectoryRecord list, OpenCurrentList());
  KO_ASSIGN_OR_RETURN(const std::string name, GetText(KO_ATTR_NAME));
  KO_ASSIGN_OR_RETURN(RecordId post_office, OwningPostOffice(session, list));
  // A mobile session hands over even a list for which the owner came out as 0, so the steps below
  // are not reached when the user's post office has an id.
  if (session.IsMobileSession()) post_office = session.UserPostOfficeId();
  if (post_office != 0) return AddListOfOtherPostOffice(post_office, name, recipients, kind);

  // The name of the list would give its blind members away.
  if (kind == KO_RECIPIENT_BLIND) return NameListMembers(session, list, recipients, kind);
  // The kind is folded before the comparison, so a plain TO and a TO_LIST both put the name under
  // TO_LIST, and the CC kinds do likewise.
  if (KindOfNamedMember(kind) == KO_RECIPIENT_TO) {
    KO_RETURN_IF_ERROR(AddListName(recipients.header(), KO_RECIPIENT_TO_LIST, name));
  } else if (KindOfNamedMember(kind) == KO_RECIPIENT_CC) {
    KO_RETURN_IF_ERROR(AddListName(recipients.header(), KO_RECIPIENT_CC_LIST, name));
  }
  return AddMembersBehindListName(session, list, recipients, kind);
}

}  // namespace ko

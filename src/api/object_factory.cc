#include "api/object_factory.h"

#include <utility>

#include "api/message_list_factory.h"
#include "core/session/same_post_office.h"
#include "core/session/session.h"
#include "directory/boards/combined_board_list.h"
#include "directory/directory_list.h"
#include "directory/links/link_entry_list.h"
#include "directory/links/post_office_settings_list.h"
#include "directory/links/user_link_list.h"
#include "directory/lists/board_directory_list.h"
#include "directory/lists/entry_text_list.h"
#include "directory/lists/member_list.h"
#include "directory/private/private_directory.h"
#include "ko/list_types.h"
#include "ko/message_attributes.h"
#include "messages/archives/archive_message_list.h"
#include "messages/board_message_list.h"
#include "messages/enclosures/enclosed_message_list.h"
#include "messages/enclosures/enclosing_message.h"
#include "messages/folders/folder_list.h"
#include "messages/folders/folder_summary.h"
#include "messages/folders/spare_folder_list.h"
#include "messages/header/typed_field_list.h"
#include "messages/items/item_entry_list.h"
#include "messages/recipients/recipient_entry_list.h"
#include "messages/replies/original_message.h"
#include "messages/replies/reply_message.h"
#include "store/records/containers.h"

namespace ko {
namespace {

bool NeedsLogin(ApiType type) {
  return type != KO_TYPE_DIRECTORY && type != KO_TYPE_FILTERED_DIRECTORY &&
         type != KO_TYPE_ENTRY_TEXT;
}

OpenedList MakeWholeDirectory(Session& session) {
  KO_RETURN_IF_ERROR(RefreshStoreFile(session.GetPostOfficeHandle(), kDirectoryFile));
  return AsList(DirectoryList::Open(session));
}

OpenedList MakeFilteredList(Session& session, ApiType type, const DirectoryFilter& filter) {
  switch (type) {
    case KO_TYPE_FILTERED_DIRECTORY:
      return AsList(DirectoryList::OpenFiltered(session, filter));
    case KO_TYPE_FILTERED_PRIVATE_DIRECTORY:
      return AsList(PrivateDirectory::OpenFiltered(session, filter));
    default:
      return ApiError::kFailed;
  }
}

OpenedList MakeFolderListUnder(Session& session, ApiType type, const List& parent) {
  const RecordId folder = parent.Current();
  if (parent.GetType() != KO_OBJECT_FOLDERS || folder == kNoItem) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const bool own, IsOwnMailboxList(session, parent));
  if (!own) return ApiError::kFailed;
  if (type == KO_TYPE_TOP_FOLDERS) return AsList(TopFolderList::Open(session, folder));
  return AsList(FolderChildList::Open(session, folder));
}

// Whether the list stands on a message or an enclosure. The lists over a header hold it too.
bool ListsMessages(List& list) {
  return dynamic_cast<Message*>(&list) != nullptr || list.GetType() == KO_OBJECT_ENCLOSURES;
}

OpenedList MakeHeaderList(ApiType type, List& parent) {
  KO_ASSIGN_OR_RETURN(const auto header, HeaderOf(parent));
  switch (type) {
    case KO_TYPE_ITEMS:
      return AsList(ItemEntryList::Open(header));
    case KO_TYPE_ENCLOSURES:
      return AsList(EnclosedMessageList::Open(header));
    case KO_TYPE_SENDER:
      return AsList(RecipientEntryList::Open(header, TypeSet(KO_ATTR_SENDER)));
    case KO_TYPE_MENTIONS:
      return AsList(RecipientEntryList::Open(header, FieldType::kMention));
    default: {
      const bool shows_places = parent.GetType() != KO_OBJECT_ENCLOSURES && !header->IsStored();
      return MakeRecipientList(parent,
                               KO_RECIPIENTS_ALL | (shows_places ? KO_RECIPIENTS_PLACES : 0));
    }
  }
}

OpenedList MakeDerivedMessage(Session& session, Message& parent) {
  KO_ASSIGN_OR_RETURN(const auto source, parent.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(auto message, Message::OpenNew(session));
  KO_ASSIGN_OR_RETURN(const auto header, message->HeaderBuffer());
  KO_ASSIGN_OR_RETURN(
      auto original,
      TakeOriginal(session, source->OriginalHeader() ? source->OriginalHeader() : source));
  header->SetOriginalHeader(std::move(original));
  return message;
}

// The new messages that start from the one on which the parent stands.
OpenedList MakeMessageFrom(Session& session, ApiType type, List& parent) {
  auto* original = dynamic_cast<Message*>(&parent);
  if (original == nullptr) return ApiError::kFailed;
  if (type == KO_TYPE_FORWARD) return AsList(EnclosingMessage::Open(*original));
  if (type == KO_TYPE_REPLY) return AsList(ReplyMessage::Open(*original));
  return MakeDerivedMessage(session, *original);
}

OpenedList MakeWithoutParent(Session& session, ApiType type) {
  switch (type) {
    case KO_TYPE_DIRECTORY:
      return MakeWholeDirectory(session);
    case KO_TYPE_PRIVATE_DIRECTORY:
      return AsList(PrivateDirectory::Open(session));
    case KO_TYPE_PRIVATE_LISTS:
      return AsList(DirectorySubList::Open(session));
    case KO_TYPE_PUBLIC_LISTS:
      return AsList(BoardDirectoryList::Open(session));
    case KO_TYPE_BOARDS:
      return AsList(BulletinBoardList::Open(session));
    case KO_TYPE_COMBINED_BOARDS:
      return AsList(CombinedBoardList::Open(session, KO_OBJECT_COMBINED_BOARDS));
    case KO_TYPE_OFFERED_BOARDS:
      return AsList(CombinedBoardList::Open(session, KO_OBJECT_OFFERED_BOARDS));
    case KO_TYPE_FOLDER_SUMMARY:
      return AsList(FolderSummary::Open(session));
    case KO_TYPE_FOLDERS:
    case KO_TYPE_SUBFOLDERS:
      return AcquireFolderList(session);
    case KO_TYPE_TOP_FOLDERS:
      return AsList(TopFolderList::Open(session));
    case KO_TYPE_MESSAGES:
      return AsList(Message::OpenNew(session));
    case KO_TYPE_REPLY:
      return AsList(ReplyMessage::OpenNew(session));
    case KO_TYPE_USER_LINKS:
      return AsList(UserLinkList::Open(session));
    case KO_TYPE_USER_BACK_LINKS:
      return AsList(UserBackLinkList::Open(session));
    case KO_TYPE_RIGHTS_LINKS:
      return AsList(LinkEntryList::Open(session));
    case KO_TYPE_EXCHANGE_SETTINGS:
      return AsList(PostOfficeSettingsList::Open(session));
    case KO_TYPE_BARE_LIST:
      return std::make_unique<List>(session, KO_OBJECT_BARE_LIST);
    default:
      return ApiError::kFailed;
  }
}

OpenedList MakeUnderParent(Session& session, ApiType type, List& parent) {
  switch (type) {
    case KO_TYPE_FOLDERS:
    case KO_TYPE_SUBFOLDERS:
    case KO_TYPE_TOP_FOLDERS:
      return MakeFolderListUnder(session, type, parent);
    case KO_TYPE_MESSAGES:
      return AsList(OpenMessageList(parent));
    case KO_TYPE_VIEW_MESSAGES:
      return AsList(OpenViewMessageList(session, parent));
    case KO_TYPE_FORWARD:
    case KO_TYPE_REPLY:
    case KO_TYPE_DERIVED_MESSAGE:
      return MakeMessageFrom(session, type, parent);
    case KO_TYPE_RECIPIENTS:
    case KO_TYPE_SENDER:
    case KO_TYPE_MENTIONS:
    case KO_TYPE_ITEMS:
    case KO_TYPE_ENCLOSURES:
      return MakeHeaderList(type, parent);
    case KO_TYPE_MEMBERS:
      return AsList(MemberList::Open(parent));
    case KO_TYPE_OFFERS:
      return AsList(MemberList::Open(parent, LinkKind::kBoardOffer));
    case KO_TYPE_ENTRY_TEXT:
      return AsList(EntryTextList::Open(parent));
    case KO_TYPE_LOCATIONS:
      return AsList(TypedFieldList::Open(parent, FieldType::kLocation));
    default:  // the others have no use for a parent
      return MakeWithoutParent(session, type);
  }
}

OpenedList MakeLinkListOn(Session& session, ApiType type, ItemId link) {
  KO_ASSIGN_OR_RETURN(auto links, MakeWithoutParent(session, type));
  KO_RETURN_IF_ERROR(links->GoTo(link));
  return links;
}

}  // namespace

OpenedList MakeList(Session& session, ApiType type, List* parent,
                    std::span<const uint32_t> filter) {
  if (NeedsLogin(type) && !session.IsLoggedIn()) return ApiError::kNotLoggedIn;
  if (!filter.empty() || type == KO_TYPE_FILTERED_DIRECTORY ||
      type == KO_TYPE_FILTERED_PRIVATE_DIRECTORY) {
    return MakeFilteredList(session, type, {filter, parent});
  }
  return parent != nullptr ? MakeUnderParent(session, type, *parent)
                           : MakeWithoutParent(session, type);
}

OpenedList MakeArchiveList(Session& session, std::string_view path) {
  if (!session.IsLoggedIn()) return ApiError::kNotLoggedIn;
  return AsList(ArchiveMessageList::Open(session, path));
}

OpenedList MakeRecipientList(List& message, uint32_t kinds) {
  if (!ListsMessages(message)) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const auto header, HeaderOf(message));
  return AsList(RecipientEntryList::Open(header, TypeSet(kinds)));
}

OpenedList MakeListOnItem(Session& session, ObjectType type, ItemId item, ItemId board) {
  if (!session.IsLoggedIn()) return ApiError::kNotLoggedIn;
  if (item == kNoItem) return ApiError::kFailed;
  switch (type) {
    case KO_OBJECT_MESSAGE:
      return AsList(Message::OpenById(session, item));
    case KO_OBJECT_FOLDERS:
      return AsList(FolderChildList::OpenSingle(session, item));
    case KO_OBJECT_BOARDS:
      return BulletinBoardList::OpenOnLink(session, item);
    case KO_OBJECT_COMBINED_BOARDS:
    case KO_OBJECT_OFFERED_BOARDS:
      return CombinedBoardList::OpenOnLink(session, type, item);
    case KO_OBJECT_BOARD_MESSAGE:
      return AsList(
          BoardMessageList::OpenById(*BulletinBoardList::OpenOnLink(session, board), item));
    case KO_OBJECT_USER_LINKS:
      return MakeLinkListOn(session, KO_TYPE_USER_LINKS, item);
    case KO_OBJECT_USER_BACK_LINKS:
      return MakeLinkListOn(session, KO_TYPE_USER_BACK_LINKS, item);
    case KO_OBJECT_RIGHTS_LINKS:
      return MakeLinkListOn(session, KO_TYPE_RIGHTS_LINKS, item);
    case KO_OBJECT_EXCHANGE_SETTINGS:
      return MakeLinkListOn(session, KO_TYPE_EXCHANGE_SETTINGS, item);
    default:
      return ApiError::kFailed;
  }
}

}  // namespace ko

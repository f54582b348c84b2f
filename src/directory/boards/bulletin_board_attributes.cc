// What a `BulletinBoardList` answers for its current board, and who may set what.
#include <string>

#include "core/lists/folder_containers.h"
#include "core/session/session.h"
#include "directory/boards/board_fields.h"
#include "directory/boards/board_rights.h"
#include "directory/boards/bulletin_board_list.h"
#include "directory/boards/combined_board_list.h"
#include "directory/entry_addresses.h"
#include "directory/entry_attributes.h"
#include "directory/entry_editing.h"

namespace ko {
namespace {

struct SettableBoardAttribute {
  AttributeId id;
  uint32_t right;
};

constexpr SettableBoardAttribute kSettableBoardAttributes[] = {
    {KO_ATTR_NAME, KO_RIGHT_BOARDS},
    {KO_ATTR_COMMENTS, KO_RIGHT_BOARDS},
    {KO_ATTR_UNICODE_NAME, KO_RIGHT_BOARDS},
    {KO_ATTR_UNICODE_ALTERNATE_NAME, KO_RIGHT_BOARDS},
    {KO_ATTR_UNICODE_COMMENTS, KO_RIGHT_BOARDS},
    {KO_ATTR_BOARD_MARK, KO_RIGHT_PROPERTY_FLAGS},
    {KO_ATTR_BOARD_PROPERTY, KO_RIGHT_PROPERTY_FLAGS},
};

// Whoever has no entry has no read marks either, and so has read nothing.
ApiResult<uint32_t> CountBoardMessages(Session& session, RecordId board, AttributeId id) {
  if (id == KO_ATTR_UNREAD_COUNT && session.UserEntryId() != 0) {
    KO_ASSIGN_OR_RETURN(const FolderTotals totals, GetBoardTotalsForUser(session, board));
    return totals.unread_count;
  }
  KO_ASSIGN_OR_RETURN(const FolderTotals totals, GetBoardTotals(session, board));
  return totals.count;
}

ApiResult<uint32_t> CountBoardMembers(const DirectoryRecord& board) {
  KO_ASSIGN_OR_RETURN(
      const auto listings,
      LinksFrom(board.record.post_office(), board.record.reference(), LinkKind::kBoardListing));
  return static_cast<uint32_t>(listings.size());
}

ApiResult<uint32_t> BoardNameSize(const Session& session, const DirectoryRecord& board) {
  KO_ASSIGN_OR_RETURN(const std::string name, ShownEntryName(session, board));
  return static_cast<uint32_t>(name.empty() ? 0 : name.size() + 1);
}

}  // namespace

ApiResult<AttributeValue> BulletinBoardList::GetAttribute(AttributeId id) {
  KO_RETURN_IF_ERROR(CheckLogin());
  switch (id) {
    case KO_ATTR_TOTAL_MESSAGE_COUNT:
      return NumberValue(SumOverBoards(KO_ATTR_MESSAGE_COUNT));
    case KO_ATTR_TOTAL_UNREAD_COUNT:
      return NumberValue(SumOverBoards(KO_ATTR_UNREAD_COUNT));
    case KO_ATTR_CURRENT_ITEM:
      return NumberValue(BoardEntryId());
    default:
      break;
  }
  if (auto of_list = RecordList::GetAttribute(id); of_list.ok()) return of_list;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord board, OpenCurrentBoard());
  return GetBoardAttribute(board, id);
}

ApiResult<AttributeValue> BulletinBoardList::GetBoardAttribute(const DirectoryRecord& board,
                                                               AttributeId id) {
  Session& session = GetSession();
  switch (id) {
    case KO_ATTR_NAME:
    case KO_ATTR_COMMENTS:
    case KO_ATTR_UNICODE_NAME:
    case KO_ATTR_UNICODE_ALTERNATE_NAME:
    case KO_ATTR_UNICODE_COMMENTS:
    case KO_ATTR_LOCATION_NAME:
    case KO_ATTR_MAILBOX:
      return ReadEntryAttribute(session, board, id);
    case KO_ATTR_NAME_SIZE:
      return NumberValue(BoardNameSize(session, board));
    case KO_ATTR_ENTRY_STATUS:
      return AttributeValue::Number(0);
    case KO_ATTR_MESSAGE_COUNT:
    case KO_ATTR_UNREAD_COUNT:
      return NumberValue(CountBoardMessages(session, board.id(), id));
    case KO_ATTR_MEMBER_COUNT:
      return NumberValue(CountBoardMembers(board));
    case KO_ATTR_BOARD_IN_VIEW:
      return FlagValue(IsInView(board));
    case KO_ATTR_BOARD_LISTED_FOR_USER: {
      KO_ASSIGN_OR_RETURN(const LinkRecord link, OpenCurrentLink());
      return AttributeValue::Flag(IsUsersOwnListing(link));
    }
    case KO_ATTR_BOARD_MARK:
      return ReadFieldAttribute(board.record, kBoardMarkField);
    case KO_ATTR_BOARD_PROPERTY:
      return ReadFieldAttribute(board.record, kBoardPropertyField);
    case KO_ATTR_PERMITTED_CHANGES:
      return AttributeValue::Number(PermittedBoardChanges(session, board.id()));
    default:
      return ApiError::kFailed;
  }
}

ApiResult<bool> BulletinBoardList::IsInView(const DirectoryRecord& board) const {
  if (kind_ == LinkKind::kBoardListing) return true;
  KO_ASSIGN_OR_RETURN(const std::string name, ShownEntryName(GetSession(), board));
  KO_ASSIGN_OR_RETURN(const auto view, CombinedBoardList::Open(GetSession()));
  KO_ASSIGN_OR_RETURN(const ItemId found, view->Match(KO_ATTR_NAME, name, KO_MATCH_EXACT));
  return found != kNoItem;
}

ApiResult<uint32_t> BulletinBoardList::SumOverBoards(AttributeId id) {
  const SavedPosition saved(*this);
  uint32_t sum = 0;
  KO_RETURN_IF_ERROR(ForEachItem([&]() -> ApiError {
    KO_ASSIGN_OR_RETURN(const RecordId board, BoardEntryId());
    KO_ASSIGN_OR_RETURN(const uint32_t count, CountBoardMessages(GetSession(), board, id));
    sum += count;
    return ApiError::kOk;
  }));
  return sum;
}

ApiError BulletinBoardList::SetAttribute(AttributeId id, const AttributeInput& value) {
  KO_RETURN_IF_ERROR(CheckLogin());
  const auto* attribute = FindAttribute(kSettableBoardAttributes, id);
  if (attribute == nullptr || Current() == kNoItem) return ApiError::kFailed;
  Session& session = GetSession();
  if (!session.HasRight(attribute->right)) return ApiError::kNotPermitted;
  return ChangeDirectory(session, kDirectoryFile, [&](DirectoryChange& change) -> ApiError {
    KO_ASSIGN_OR_RETURN(const RecordId board, BoardEntryId());
    if (id == KO_ATTR_NAME && (PermittedBoardChanges(session, board) & KO_MAY_RENAME) == 0) {
      return ApiError::kNotPermitted;
    }
    return EditEntry(change, board, id, value);
  });
}

}  // namespace ko

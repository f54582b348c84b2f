#include "directory/boards/board_creation.h"

#include "core/session/session.h"
#include "directory/boards/board_fields.h"
#include "directory/entries/entry_creation.h"
#include "directory/links/link_changes.h"

namespace ko {
namespace {

uint32_t SubtypeFor(BoardPurpose purpose) {
  switch (purpose) {
    case BoardPurpose::kListed:
      return kAnyBoardSubtype | kPostOfficeBoardSubtype;
    case BoardPurpose::kDirectoryUpdates:
      return kAnyBoardSubtype | kDirectoryUpdateBoardSubtype;
    default:
      return kAnyBoardSubtype;
  }
}

ApiResult<RecordId> LinkToPostOffice(DirectoryChange& change, RecordId board,
                                     BoardPurpose purpose) {
  if (purpose == BoardPurpose::kUnlisted) return 0U;
  const LinkKind kind =
      purpose == BoardPurpose::kOffered ? LinkKind::kBoardOffer : LinkKind::kBoardListing;
  const uint32_t flags = purpose == BoardPurpose::kDirectoryUpdates ? 0 : kVisibleLinkFlag;
  return AddLink(change, {kind, board, change.session().PostOfficeId()}, {.flags = flags});
}

}  // namespace

ApiResult<NewBoard> AddBoardEntry(Session& session, std::string_view name, BoardPurpose purpose) {
  const NewEntry entry = {.kind = EntryKind::kBoard,
                          .name = name,
                          .more_fields = {{FieldTag::kBoardSubtype, SubtypeFor(purpose)}}};
  KO_ASSIGN_OR_RETURN(auto change, DirectoryChange::Begin(session));
  NewBoard board;
  KO_ASSIGN_OR_RETURN(board.entry, AddDirectoryEntry(change, entry));
  KO_ASSIGN_OR_RETURN(board.link, LinkToPostOffice(change, board.entry, purpose));
  KO_RETURN_IF_ERROR(change.Commit());
  return board;
}

}  // namespace ko

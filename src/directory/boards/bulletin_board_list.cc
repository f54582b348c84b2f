/*
 * Presents the links from boards to one owner as a list whose items are link ids, and opens the
 * board behind the current link whenever something about it is needed. Walking and searching run
 * in the base class over the link index, and then deal with the boards that a user's own list
 * leaves out. Moving, searching, counting and changing begin by checking that the session still
 * has the login the list was made under. Accepting an offer and destroying run inside a directory
 * change, where the link and the board are opened again before anything is written.
 */
#include "directory/boards/bulletin_board_list.h"

#include "core/session/session.h"
#include "directory/boards/board_creation.h"
#include "directory/boards/board_fields.h"
#include "directory/boards/board_rights.h"
#include "directory/boards/combined_board_list.h"
#include "directory/entries/entry_deletion.h"
#include "directory/links/link_changes.h"
#include "messages/recipients/addressing.h"
#include "messages/recipients/recipient_entry_list.h"
#include "store/records/containers.h"

namespace ko {
namespace {

// The query's prefix fills key parts 0 and 1 with the owner and the link kind, so the name that
// sorts the boards is part 2.
constexpr uint16_t kBoardNamePart = 2;

// The flag alone is not enough. A visible link that leads to some other user is refused too, which
// matters because any id can be made current.
bool IsVisibleTo(const Session& session, const LinkRecord& link) {
  return (link.record.flags() & kVisibleLinkFlag) != 0 &&
         (link.target == session.PostOfficeId() || link.target == session.UserEntryId());
}

// The id may name an entry of another kind, such as a user, so the kind is checked before the
// record is handed out as a board.
ApiResult<DirectoryRecord> OpenBoard(PostOfficeHandle& store, RecordId id) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord board, DirectoryRecord::Open(store, {kDirectoryFile, id}));
  if (board.kind != EntryKind::kBoard) return ApiError::kFailed;
  return board;
}

}  // namespace

// made_seeing_all_ copies sees_all_links_, which works because the header declares sees_all_links_
// first. Members are initialized in the order of declaration.
BulletinBoardList::BulletinBoardList(Session& session)
    : RecordList(session, KO_OBJECT_BOARDS, kDirectoryFile),
      sees_all_links_(SeesAllBoards(session)),
      made_for_user_(session.UserEntryId()),
      made_seeing_all_(sees_all_links_) {}

// The right is compared as well as the user, because the same user may gain or lose it while the
// list lives, and the link filter was fixed when the list was made.
ApiError BulletinBoardList::CheckLogin() const {
  const Session& session = GetSession();
  const bool same =
      session.UserEntryId() == made_for_user_ && SeesAllBoards(session) == made_seeing_all_;
  return same ? ApiError::kOk : ApiError::kNotPermitted;
}

ApiResult<std::unique_ptr<BulletinBoardList>> BulletinBoardList::Open(Session& session,
                                                                      RecordId owner,
                                                                      LinkKind kind) {
  std::unique_ptr<BulletinBoardList> list(new BulletinBoardList(session));
  KO_RETURN_IF_ERROR(list->InitForOwner(owner != 0 ? owner : session.PostOfficeId(), kind));
  return list;
}

ApiResult<std::unique_ptr<BulletinBoardList>> BulletinBoardList::OpenAsLibrary(Session& session) {
  std::unique_ptr<BulletinBoardList> list(new BulletinBoardList(session));
  // This must come before InitForOwner, which reads it to decide on the filter. made_seeing_all_
  // keeps the login's real answer, so CheckLogin still passes for an ordinary user.
  list->sees_all_links_ = true;
  KO_RETURN_IF_ERROR(list->InitForOwner(session.PostOfficeId(), LinkKind::kBoardListing));
  return list;
}

ApiError BulletinBoardList::InitForOwner(RecordId owner, LinkKind kind) {
  kind_ = kind;
  owner_ = owner;
  RecordQuery query = {.index = kLinksByTarget,
                       .prefix = KeyStartsWith({owner, static_cast<uint32_t>(kind)}),
                       .names = NameLookup{.key_part = kBoardNamePart}};
  if (!sees_all_links_) query.filter.AddRecordFlagsTerm(CriteriaToken::kBitAnd, kVisibleLinkFlag);
  return Init(query);
}

std::unique_ptr<BulletinBoardList> BulletinBoardList::OpenOnLink(Session& session, RecordId link) {
  // A failed read gives 0, but kind_ then still holds a value, so OpenCurrentBoard takes the id
  // for a link and not for a board's own entry.
  std::unique_ptr<BulletinBoardList> list = OpenOnBoard(session, link);
  // What is no link of a board is refused at every use.
  list->kind_ = static_cast<LinkKind>(list->ReadCurrentNumber(FieldTag::kLinkKind).value_or(0));
  return list;
}

// Leaves kind_ without a value, which tells OpenCurrentBoard that the current id is the board
// itself. owner_ stays 0, so HidesBoards answers false.
std::unique_ptr<BulletinBoardList> BulletinBoardList::OpenOnBoard(Session& session,
                                                                  RecordId board) {
  std::unique_ptr<BulletinBoardList> list(new BulletinBoardList(session));
  list->SetCurrent(board);
  return list;
}

ApiResult<LinkRecord> BulletinBoardList::OpenCurrentLink() const {
  KO_RETURN_IF_ERROR(CheckLogin());
  if (Current() == kNoItem) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(LinkRecord link,
                      LinkRecord::Open(GetPostOfficeHandle(), CurrentRecordReference()));
  // The kind is taken from the link just read and not from kind_, since the current id may have
  // been set to a link of another sort.
  const bool of_board = link.kind == LinkKind::kBoardListing || link.kind == LinkKind::kBoardOffer;
  if (!of_board || !(sees_all_links_ || IsVisibleTo(GetSession(), link))) return ApiError::kFailed;
  return link;
}

ApiResult<DirectoryRecord> BulletinBoardList::OpenCurrentBoard() const {
  KO_RETURN_IF_ERROR(CheckLogin());
  if (!kind_) return OpenBoard(GetPostOfficeHandle(), Current());
  KO_ASSIGN_OR_RETURN(const LinkRecord link, OpenCurrentLink());
  return OpenBoard(GetPostOfficeHandle(), link.source);
}

ApiResult<RecordId> BulletinBoardList::BoardEntryId() const {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord board, OpenCurrentBoard());
  return board.id();
}

// The last test matters when the session is logged in as the post office itself: the owner then
// equals both ids, and the list is the post office's own, which hides nothing.
bool BulletinBoardList::HidesBoards() const {
  const Session& session = GetSession();
  return owner_ != 0 && owner_ == session.UserEntryId() && owner_ != session.PostOfficeId();
}

ApiResult<bool> BulletinBoardList::IsCurrentHidden() const {
  if (!HidesBoards()) return false;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord board, OpenCurrentBoard());
  // A board without the field counts as subtype 0 and so is shown. Either of the two bits is
  // enough to hide it.
  KO_ASSIGN_OR_RETURN(const uint32_t subtype, board.record.NumberOr(FieldTag::kBoardSubtype, 0));
  return (subtype & (kPostOfficeBoardSubtype | kDirectoryUpdateBoardSubtype)) != 0;
}

// The item passed in must also be the current one, because IsCurrentHidden looks at the current
// board. Steps go through RecordList::Move, since this class's own Move would call back here. If A
// and B are hidden and C is not, reaching A ends on C; running off the end gives kNoItem.
ApiResult<ItemId> BulletinBoardList::SkipHiddenBoards(ItemId reached, Movement step) {
  while (reached != kNoItem) {
    KO_ASSIGN_OR_RETURN(const bool hidden, IsCurrentHidden());
    if (!hidden) break;
    KO_ASSIGN_OR_RETURN(reached, RecordList::Move(step));
  }
  return reached;
}

ApiResult<ItemId> BulletinBoardList::Move(Movement movement) {
  KO_RETURN_IF_ERROR(CheckLogin());
  SavedPosition saved(*this);
  KO_ASSIGN_OR_RETURN(const ItemId reached, RecordList::Move(movement));
  // Skipping needs a direction of its own: repeating a jump to the start of the list would reach
  // the same hidden board again without end.
  return saved.StayIfFound(SkipHiddenBoards(reached, Onward(movement)));
}

ApiResult<ItemId> BulletinBoardList::Match(AttributeId id, const AttributeInput& value,
                                           MatchFlags flags) {
  KO_RETURN_IF_ERROR(CheckLogin());
  // Where nothing is hidden, any id is accepted here and is checked only when its board is opened.
  // A user's own list goes on to the search below, so that a hidden board cannot become current
  // this way.
  if (id == KO_ATTR_CURRENT_ITEM && (!HidesBoards() || value.Number() == kNoItem)) {
    return GoTo(value.Number());
  }
  SavedPosition saved(*this);
  if (id == KO_ATTR_NAME && (flags & KO_MATCH_NEAREST) != 0) {
    // The base class drops the mark for this kind of search.
    KO_ASSIGN_OR_RETURN(const ItemId nearest, RecordList::Match(id, value, flags));
    // A hidden board is passed over in favour of the next one by name, whereas the exact search
    // below answers that nothing was found.
    return saved.StayIfFound(SkipHiddenBoards(nearest, Movement::kNext));
  }
  const AttributeInput sought = id == KO_ATTR_NAME ? WithoutListMark(value.Text()) : value;
  KO_ASSIGN_OR_RETURN(const ItemId found, RecordList::Match(id, sought, flags));
  // Without this return, the test for hiding would look at an item that is no match, and could
  // turn a plain "not found" into an error.
  if (found == kNoItem) return kNoItem;
  KO_ASSIGN_OR_RETURN(const bool hidden, IsCurrentHidden());
  return saved.StayIfFound(hidden ? kNoItem : found);
}

ApiResult<ItemId> BulletinBoardList::LocateName(std::string_view name, NameForm form) {
  KO_RETURN_IF_ERROR(CheckLogin());
  return RecordList::LocateName(WithoutListMark(name), form);
}

ApiResult<uint32_t> BulletinBoardList::Count() {
  KO_RETURN_IF_ERROR(CheckLogin());
  // The base class counts links without looking at board subtypes. With five links, one of them to
  // a hidden board, it would say 5 where walking finds 4.
  return HidesBoards() ? CountByWalking() : RecordList::Count();
}

ApiResult<bool> BulletinBoardList::Refresh() {
  // That is where the boards' totals are.
  KO_RETURN_IF_ERROR(RefreshStoreFile(GetPostOfficeHandle(), kMessageIndexFile));
  return RecordList::Refresh();
}

ApiError BulletinBoardList::Create(const NewItem& item) {
  KO_RETURN_IF_ERROR(CheckLogin());
  if (item.source == nullptr) return CreateBoard(item.name);
  if (auto* const recipients = dynamic_cast<RecipientEntryList*>(item.source)) {
    // Only success matters here: the current id must lead to a board this session can open before
    // it is added to the message.
    KO_RETURN_IF_ERROR(OpenCurrentBoard());
    return AddBoardRecipient(recipients->header(), *this);
  }
  return AcceptOffer(*item.source);
}

ApiError BulletinBoardList::CreateBoard(std::string_view name) {
  if (!GetSession().HasRight(KO_RIGHT_BOARDS)) return ApiError::kNotPermitted;
  const BoardPurpose purpose =
      kind_ == LinkKind::kBoardOffer ? BoardPurpose::kOffered : BoardPurpose::kListed;
  // The items of this list are links, so it goes to the new link and not to the new board's entry.
  KO_ASSIGN_OR_RETURN(const NewBoard board,
                      AddBoardEntry(GetSession(), WithoutListMark(name), purpose));
  return GoTo(board.link).status();
}

// Both lists must belong to the same session, because the offer is opened with the source's
// session while the change and the new link use this one's.
ApiError BulletinBoardList::AcceptOffer(List& source) {
  Session& session = GetSession();
  const BulletinBoardList* const offers = BoardListOf(source.Target());
  if (kind_ != LinkKind::kBoardListing || offers == nullptr || &offers->GetSession() != &session) {
    return ApiError::kFailed;
  }
  return ChangeDirectory(session, kDirectoryFile, [&](DirectoryChange& change) -> ApiError {
    KO_RETURN_IF_ERROR(offers->OpenCurrentBoard());
    KO_ASSIGN_OR_RETURN(const LinkRecord offer, offers->OpenCurrentLink());
    if (offer.kind != LinkKind::kBoardOffer) return ApiError::kNotPermitted;
    // The new listing leads to the logged-in user, whoever owns this list. Without the visible
    // flag, the user's own list would filter it out again.
    const Link listing = {LinkKind::kBoardListing, offer.source, session.UserEntryId()};
    return AddLink(change, listing, {.flags = kVisibleLinkFlag}).status();
  });
}

// A full administrator is left out, so for one of those Destroy goes on to the board itself even
// from a personal listing.
bool BulletinBoardList::IsUsersOwnListing(const LinkRecord& link) const {
  return kind_ == LinkKind::kBoardListing && link.kind == LinkKind::kBoardListing &&
         link.target == GetSession().UserEntryId() && !GetSession().IsFullAdministrator();
}

ApiError BulletinBoardList::Destroy() {
  KO_RETURN_IF_ERROR(CheckLogin());
  if (Current() == kNoItem) return ApiError::kFailed;
  return ChangeDirectory(GetSession(), kDirectoryFile, [&](DirectoryChange& change) -> ApiError {
    KO_ASSIGN_OR_RETURN(const RecordId board, BoardEntryId());
    KO_ASSIGN_OR_RETURN(LinkRecord link, OpenCurrentLink());
    // The user keeps the read mark, and may still see the board through another link.
    if (IsUsersOwnListing(link)) return MapStatusToApiError(link.record.Delete());
    // Asked only after the case above, since taking a board off one's own list needs no right to
    // delete the board.
    if ((PermittedBoardChanges(GetSession(), board) & KO_MAY_DELETE) == 0) {
      return ApiError::kNotPermitted;
    }
    return DeleteDirectoryEntry(change, board, LocatedEntries::kKeep);
  });
}

}  // namespace ko

/*
 * Lists and changes who belongs to a mailing list, a board or a post office, by following links in
 * the file of the owning entry. `Open` derives that owner from the parent list and turns it into a
 * link query, whose kind later decides what may be added or removed. Reading mostly goes through
 * the link to the member's entry. Adding splits into a public path, with rights and flags, and a
 * private one that may first need a private copy of the member. Each change opens the owner again
 * before it touches a link.
 */
#include "directory/lists/member_list.h"

#include <string>

#include "core/lists/entry_lookup.h"
#include "core/session/session.h"
#include "directory/boards/combined_board_list.h"
#include "directory/entries/chosen_entry.h"
#include "directory/entries/private_copies.h"
#include "directory/entry_addresses.h"
#include "directory/private/private_directory.h"
#include "ko/link_attributes.h"

namespace ko {
namespace {

struct MemberOwner {
  RecordReference entry;
  EntryKind kind;
};

// Tries board lists first, then the two kinds of mailing lists, then a directory list. For a
// mailing list the parent's current id is taken unchecked and merely assumed to be a list;
// `OpenOwner` finds out before anything is written.
ApiResult<MemberOwner> OwnerUnder(List& parent) {
  if (const BulletinBoardList* boards = BoardListOf(parent)) {
    KO_ASSIGN_OR_RETURN(const RecordId board, boards->BoardEntryId());
    return MemberOwner{{kDirectoryFile, board}, EntryKind::kBoard};
  }
  if (parent.GetType() == KO_OBJECT_PRIVATE_LISTS || parent.GetType() == KO_OBJECT_PUBLIC_LISTS) {
    return MemberOwner{{parent.RecordClass(), parent.Current()}, EntryKind::kList};
  }
  const auto* directory = dynamic_cast<const DirectoryList*>(&parent);
  if (directory == nullptr) return ApiError::kMissingArgument;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, directory->OpenCurrentEntry());
  // Only the original of a board has members.
  if (entry.kind == EntryKind::kBoard && !entry.is_public()) {
    return MemberOwner{{kDirectoryFile, entry.public_entry}, entry.kind};
  }
  return MemberOwner{entry.record.reference(), entry.kind};
}

// For a board the caller's link kind is used and targets of every kind are shown. For a list or
// post office only links to users pass: a list with id 40 gives the membership links of entry 40
// whose target kind is user. Other owners have no members.
ApiResult<LinkQuery> MembersOf(const MemberOwner& owner, LinkKind of_board) {
  if (owner.kind == EntryKind::kBoard) return LinkQuery{of_board, owner.entry.id};
  if (owner.kind != EntryKind::kList && owner.kind != EntryKind::kPostOffice) {
    return ApiError::kUnsupported;
  }
  LinkQuery users = {owner.kind == EntryKind::kList ? LinkKind::kMembership : LinkKind::kLocation,
                     owner.entry.id};
  users.filter.AddFieldTerm(FieldTag::kTargetKind, CriteriaToken::kEqual,
                            static_cast<uint32_t>(EntryKind::kUser));
  return users;
}

// A recipient stands for the entry of the directory that has his name.
ApiResult<DirectoryRecord> ChosenMember(Session& session, List* source) {
  if (source == nullptr || source->GetType() != KO_OBJECT_RECIPIENTS)
    return ChosenEntry(session, source);
  KO_ASSIGN_OR_RETURN(const std::string name, source->GetText(KO_ATTR_NAME));
  KO_ASSIGN_OR_RETURN(const auto directory, DirectoryList::Open(session));
  // The match also makes the found entry current, which is what the last line opens.
  KO_ASSIGN_OR_RETURN(const ItemId found, directory->Match(KO_ATTR_NAME, name, KO_MATCH_EXACT));
  if (found == kNoItem) return ApiError::kNoSuchUser;
  return directory->OpenCurrentEntry();
}

// A public entry stands for itself and a private copy for its original. A private entry without an
// original is an error here, which `AskMember` uses to choose its path.
ApiResult<RecordId> PublicEntryBehind(const DirectoryRecord& entry) {
  if (entry.is_public()) return entry.id();
  if (entry.public_entry == 0) return ApiError::kWrongEntry;
  return entry.public_entry;
}

// The offers are searched by name, so the name must be the one shown to users and not the stored
// field.
ApiResult<bool> IsOfferedToUser(Session& session, const DirectoryRecord& board) {
  KO_ASSIGN_OR_RETURN(const std::string name, ShownEntryName(session, board));
  KO_ASSIGN_OR_RETURN(const auto offers,
                      CombinedBoardList::Open(session, KO_OBJECT_OFFERED_BOARDS));
  KO_ASSIGN_OR_RETURN(const ItemId offer, offers->Match(KO_ATTR_NAME, name, KO_MATCH_EXACT));
  return offer != kNoItem;
}

uint32_t RightToKeepMembers(LinkKind kind) {
  if (kind == LinkKind::kBoardListing) return KO_RIGHT_PROPERTY_FLAGS;
  return kind == LinkKind::kBoardOffer ? KO_RIGHT_BOARDS : KO_RIGHT_LISTS;
}

}  // namespace

ApiResult<std::unique_ptr<MemberList>> MemberList::Open(List& parent, LinkKind of_board) {
  KO_ASSIGN_OR_RETURN(const MemberOwner owner, OwnerUnder(parent));
  KO_ASSIGN_OR_RETURN(const LinkQuery query, MembersOf(owner, of_board));
  // The file is that of the owner, not of the parent: under a private copy of a board the members
  // come from the directory file.
  std::unique_ptr<MemberList> list(
      new MemberList(parent.GetSession(), KO_OBJECT_MEMBERS, owner.entry.file));
  KO_RETURN_IF_ERROR(list->Init(query));
  return list;
}

ApiResult<AttributeValue> MemberList::GetAttribute(AttributeId id) {
  switch (id) {
    case KO_ATTR_CURRENT_ITEM:
    case KO_ATTR_NAME:
    case KO_ATTR_DISPLAY_NAME:
      // The link cursor answers these itself, so listing names does not open each member here.
      return LinkCursor::GetAttribute(id);
    case KO_ATTR_NAME_SIZE:
      return NumberValue(GetAttrSize(KO_ATTR_NAME));
    case KO_ATTR_LINK_SOURCE:
      return AttributeValue::Number(entry());
    default:
      return AskMember(id);
  }
}

// A member with a public entry is answered from that entry, even if the link leads to a private
// copy. Only a purely private member is looked up in the user's own directory, which must stand on
// it before it is asked.
ApiResult<AttributeValue> MemberList::AskMember(AttributeId id) {
  KO_ASSIGN_OR_RETURN(const RecordId target, ReadCurrentNumber(FieldTag::kTarget));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord member,
                      DirectoryRecord::Open(GetPostOfficeHandle(), {RecordClass(), target}));
  if (const ApiResult<RecordId> original = PublicEntryBehind(member); original.ok()) {
    return AskPublicEntry(GetSession(), *original, id);
  }
  KO_ASSIGN_OR_RETURN(const auto own_entries, PrivateDirectory::Open(GetSession()));
  KO_RETURN_IF_ERROR(own_entries->GoTo(target));
  return own_entries->GetAttribute(id);
}

ApiError MemberList::SetAttribute(AttributeId /*id*/, const AttributeInput& /*value*/) {
  return ApiError::kOk;
}

ApiError MemberList::AddMember(List* source, uint32_t manner) {
  // The users of a post office can be listed here but not changed; `RemoveMember` refuses them
  // too.
  if (link_kind() == LinkKind::kLocation) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord member, ChosenMember(GetSession(), source));
  // A post office can be a member of a board but not of a mailing list.
  if (member.kind == EntryKind::kPostOffice && link_kind() == LinkKind::kMembership) {
    return ApiError::kWrongEntry;
  }
  return is_public() ? AddPublicMember(member, manner) : AddPrivateMember(member);
}

ApiError MemberList::AddPublicMember(const DirectoryRecord& member, uint32_t manner) {
  // A private copy is replaced by its original, since the link has to stay in the directory file.
  KO_ASSIGN_OR_RETURN(const RecordId target, PublicEntryBehind(member));
  KO_ASSIGN_OR_RETURN(auto change, DirectoryChange::Begin(GetSession()));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord owner, OpenOwner(change));
  // The search runs inside the same change as the insertion and compares kind, owner and target.
  // One user may therefore have both an offer and a listing for the same board.
  KO_ASSIGN_OR_RETURN(const auto held,
                      FindLink(change.store(), change.file(), {link_kind(), entry(), target}));
  if (held) return ApiError::kDuplicate;
  KO_ASSIGN_OR_RETURN(const bool permitted, MayAdd(owner, target, manner));
  if (!permitted) return ApiError::kNotPermitted;
  return AddTarget(change, target, {.flags = FlagsOfNewLink(target, manner)});
}

// Links do not leave their file, so an entry from elsewhere joins through its private copy. That is
// made before the mailbox is locked, because making it locks the directory.
ApiError MemberList::AddPrivateMember(const DirectoryRecord& member) {
  Session& session = GetSession();
  RecordId target = member.id();
  if (member.record.reference().file != RecordClass()) {
    KO_ASSIGN_OR_RETURN(const RecordId original, PublicEntryBehind(member));
    // A list that cannot be opened ends the call here, before a private copy is made that nothing
    // would use.
    KO_RETURN_IF_ERROR(DirectoryRecord::Open(GetPostOfficeHandle(), {RecordClass(), entry()}));
    KO_ASSIGN_OR_RETURN(target, EnsurePrivateCopy(session, original));
  }
  KO_ASSIGN_OR_RETURN(auto change, DirectoryChange::Begin(session, RecordClass()));
  // The earlier look at the list was made outside this change and did not check its kind, so the
  // owner is opened again.
  KO_RETURN_IF_ERROR(OpenOwner(change));
  return AddTarget(change, target);
}

ApiError MemberList::RemoveMember() {
  if (link_kind() == LinkKind::kLocation) return ApiError::kFailed;
  SetCachedCount(std::nullopt);
  return ChangeDirectory(GetSession(), RecordClass(), [&](DirectoryChange& change) -> ApiError {
    KO_RETURN_IF_ERROR(OpenOwner(change));
    KO_ASSIGN_OR_RETURN(const LinkRecord link, OpenCurrentLink());
    // Permission depends on the target and flags of the link, so it can be judged only after the
    // link has been read.
    return MayRemove(link) ? RemoveLink(change, link) : ApiError::kNotPermitted;
  });
}

// The parent may have stood on any id at all.
ApiResult<DirectoryRecord> MemberList::OpenOwner(const DirectoryChange& change) const {
  KO_ASSIGN_OR_RETURN(DirectoryRecord owner, change.OpenEntry(entry()));
  const bool of_list = link_kind() == LinkKind::kMembership;
  // Every kind but membership is taken to need a board. That holds because location links are
  // turned away before this is called.
  if (owner.kind != (of_list ? EntryKind::kList : EntryKind::kBoard)) return ApiError::kFailed;
  return owner;
}

// Adding members normally takes the right for the link kind. Joining a board's listing instead
// goes by who joins: users may add only themselves, and only to a board that is offered to them.
// Holding the right does not let anyone join on behalf of another user.
ApiResult<bool> MemberList::MayAdd(const DirectoryRecord& owner, RecordId member,
                                   uint32_t manner) const {
  Session& session = GetSession();
  if (link_kind() != LinkKind::kBoardListing || manner != KO_MEMBER_JOINS) {
    return session.HasRight(RightToKeepMembers(link_kind()));
  }
  return member == session.UserEntryId() ? IsOfferedToUser(session, owner) : false;
}

// Private lists need no right. In the directory, a user without the right can remove only the
// listing link that leads to himself, and not if it was assigned.
bool MemberList::MayRemove(const LinkRecord& link) const {
  const Session& session = GetSession();
  if (!is_public() || session.HasRight(RightToKeepMembers(link.kind))) return true;
  return link.kind == LinkKind::kBoardListing && link.target == session.UserEntryId() &&
         (link.record.flags() & kAssignedLinkFlag) == 0;
}

// Say the post office has id 1. Assigning entry 12 gives the assigned flag, which later keeps that
// user from removing the link without the right, while assigning entry 1 gives the visible flag.
// Otherwise, joining a listing or making an offer gives the visible flag, and other new links get
// 0.
uint32_t MemberList::FlagsOfNewLink(RecordId member, uint32_t manner) const {
  if (manner == KO_MEMBER_ASSIGNED) {
    return member == GetSession().PostOfficeId() ? kVisibleLinkFlag : kAssignedLinkFlag;
  }
  const bool joins = link_kind() == LinkKind::kBoardListing && manner == KO_MEMBER_JOINS;
  return joins || link_kind() == LinkKind::kBoardOffer ? kVisibleLinkFlag : 0;
}

}  // namespace ko

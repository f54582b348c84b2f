/*
 * Merges the post office's boards and, for a login with an entry of its own, that user's boards
 * into one list sorted by name. MergedList does the common work and relies on Precedes to order
 * two boards and on AlignSubLists to place the other sublist beside a board that was found.
 * Creating goes through the base class first and then makes the new board current.
 */
#include "directory/boards/combined_board_list.h"

#include <string>

#include "core/session/session.h"

namespace ko {

ApiResult<std::unique_ptr<CombinedBoardList>> CombinedBoardList::Open(Session& session,
                                                                      ObjectType type) {
  const LinkKind kind =
      type == KO_OBJECT_COMBINED_BOARDS ? LinkKind::kBoardListing : LinkKind::kBoardOffer;
  SubLists lists;
  // The post office's list has to be the first, because Create looks there for a board that has
  // just been made.
  KO_ASSIGN_OR_RETURN(lists.emplace_back(), BulletinBoardList::Open(session, 0, kind));
  // A guest and the post office's own login have no boards besides those.
  if (const RecordId user = session.UserEntryId(); user != 0 && user != session.PostOfficeId()) {
    KO_ASSIGN_OR_RETURN(lists.emplace_back(), BulletinBoardList::Open(session, user, kind));
  }
  return std::unique_ptr<CombinedBoardList>(new CombinedBoardList(session, type, std::move(lists)));
}

std::unique_ptr<CombinedBoardList> CombinedBoardList::OpenOnLink(Session& session, ObjectType type,
                                                                 RecordId link) {
  SubLists lists;
  lists.push_back(BulletinBoardList::OpenOnLink(session, link));
  return std::unique_ptr<CombinedBoardList>(new CombinedBoardList(session, type, std::move(lists)));
}

BulletinBoardList& CombinedBoardList::CurrentBoardList() const {
  // A cast to a reference throws instead of giving null. It holds because both ways of opening
  // this list put only BulletinBoardList objects into it.
  return dynamic_cast<BulletinBoardList&>(CurrentSubList());
}

ApiResult<AttributeValue> CombinedBoardList::GetAttribute(AttributeId id) {
  if (id == KO_ATTR_OBJECT_TYPE) return AttributeValue::Number(GetType());
  return MergedList::GetAttribute(id);
}

ApiError CombinedBoardList::Create(const NewItem& item) {
  KO_RETURN_IF_ERROR(MergedList::Create(item));
  // CreateBoard leaves its list standing on the new link, so the first sublist's current item is
  // the one to go to.
  if (item.source == nullptr) return GoTo(sub_lists().front()->Current()).status();
  BulletinBoardList* const offers = BoardListOf(item.source->Target());
  // The source was a recipient list: the board went into a message, and this list has gained
  // nothing to move to.
  if (offers == nullptr) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const std::string name, offers->GetText(KO_ATTR_NAME));
  // The source stands on the offer, whose link id is not that of the new listing, so the board is
  // found by its name.
  return Match(KO_ATTR_NAME, name, KO_MATCH_EXACT).status();
}

// The names are those in the links, by which the index sorts. A board that has just been deleted
// still has its place by them.
ApiResult<bool> CombinedBoardList::Precedes(List& a, List& b) {
  const auto name_of = [](List& boards) {
    return dynamic_cast<BulletinBoardList&>(boards).ReadCurrentString(FieldTag::kSourceName);
  };
  KO_ASSIGN_OR_RETURN(const std::string a_name, name_of(a));
  KO_ASSIGN_OR_RETURN(const std::string b_name, name_of(b));
  KO_ASSIGN_OR_RETURN(const int order, GetSession().Text().CompareStringInCodePage(
                                           a_name, b_name, kSessionCodePage));
  // Equal names give false whichever way round they are asked, so neither copy of a board listed
  // twice precedes the other.
  return order < 0;
}

ApiError CombinedBoardList::AlignSubLists(List& found, AttributeId id,
                                          const AttributeInput& value) {
  KO_ASSIGN_OR_RETURN(const std::string name,
                      id == KO_ATTR_NAME ? std::string(value.Text()) : found.GetText(KO_ATTR_NAME));
  for (const auto& other : sub_lists()) {
    if (other.get() == &found) continue;
    // Puts the other list on the first board that does not sort before the name. If "M" was found
    // and the other list holds "A" and "P", it now stands on "P".
    KO_ASSIGN_OR_RETURN(const ItemId next, other->Match(KO_ATTR_NAME, name, KO_MATCH_NEAREST));
    // A search that finds nothing leaves the old position in place, which would put a stale board
    // into the merged order. Going to kNoItem marks this sublist as having none to offer.
    if (next == kNoItem) KO_RETURN_IF_ERROR(other->GoTo(kNoItem));
  }
  return ApiError::kOk;
}

BulletinBoardList* BoardListOf(List& list) {
  if (auto* const combined = dynamic_cast<CombinedBoardList*>(&list)) {
    return &combined->CurrentBoardList();
  }
  return dynamic_cast<BulletinBoardList*>(&list);
}

}  // namespace ko

// The bulletin boards that are listed for one owner, or offered to one, in the order of their
// names. An item is the link from a board to that owner; its attributes are the board's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/lists/record_list.h"
#include "directory/entries/directory_record.h"
#include "directory/links/link_record.h"
#include "ko/directory_attributes.h"

namespace ko {

// Those who neither administer the post office nor keep its boards see only the visible links. A
// user's own list also leaves out the boards that are meant for the post office's list. What it
// shows is chosen for the login under which it was made, so a list that outlives that login
// answers -13 to every use.
class BulletinBoardList final : public RecordList {
 public:
  // The owner 0 is the own post office.
  static ApiResult<std::unique_ptr<BulletinBoardList>> Open(
      Session& session, RecordId owner = 0, LinkKind kind = LinkKind::kBoardListing);
  // The post office's listings, all of them, whatever the login. No caller gets hold of it.
  static ApiResult<std::unique_ptr<BulletinBoardList>> OpenAsLibrary(Session& session);
  // These two stand on one link, or on a board's own entry, and cannot be walked.
  static std::unique_ptr<BulletinBoardList> OpenOnLink(Session& session, RecordId link);
  static std::unique_ptr<BulletinBoardList> OpenOnBoard(Session& session, RecordId board);

  ApiResult<ItemId> Move(Movement movement) override;
  // A name may be given with its "#" or without.
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;
  ApiResult<ItemId> LocateName(std::string_view name, NameForm form) override;
  ApiResult<uint32_t> Count() override;
  ApiResult<bool> Refresh() override;

  // Any id can be made current, so these answer -1 unless it is a link from a live board that this
  // session may see. The second is also KO_ATTR_CURRENT_ITEM.
  ApiResult<DirectoryRecord> OpenCurrentBoard() const;
  ApiResult<RecordId> BoardEntryId() const;

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

  // Without a source, makes a board and goes there. With a recipient list, adds the current board
  // to that message. With a list that stands on an offer, lists that board for the logged-in user.
  ApiError Create(const NewItem& item) override;
  // Deletes the board, unless the link is the user's own listing: then only that goes.
  ApiError Destroy() override;

 private:
  explicit BulletinBoardList(Session& session);

  ApiError CheckLogin() const;
  ApiError InitForOwner(RecordId owner, LinkKind kind);
  ApiResult<LinkRecord> OpenCurrentLink() const;
  ApiResult<bool> IsCurrentHidden() const;
  ApiResult<ItemId> SkipHiddenBoards(ItemId reached, Movement step);
  bool HidesBoards() const;
  bool IsUsersOwnListing(const LinkRecord& link) const;
  ApiResult<AttributeValue> GetBoardAttribute(const DirectoryRecord& board, AttributeId id);
  ApiResult<bool> IsInView(const DirectoryRecord& board) const;
  ApiResult<uint32_t> SumOverBoards(AttributeId id);
  ApiError CreateBoard(std::string_view name);
  ApiError AcceptOffer(List& source);

  std::optional<LinkKind> kind_;  // none when the item is the board's own entry
  RecordId owner_ = 0;
  bool sees_all_links_;
  // The login of its making.
  RecordId made_for_user_;
  bool made_seeing_all_;
};

}  // namespace ko

// The users whom the logged-in user admits as delegates, and those who admit that user. Each link
// carries the KO_DELEGATE_ bits of the permission.
#pragma once

#include <memory>

#include "directory/links/link_cursor.h"

namespace ko {

// Changing it takes the user's own login: a delegate could otherwise widen its own permission.
class UserLinkList final : public LinkCursor {
 public:
  static ApiResult<std::unique_ptr<UserLinkList>> Open(Session& session);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  // The source is a directory or a member list that stands on another user.
  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override;

 private:
  using LinkCursor::LinkCursor;

  ApiError CheckOwnLogin() const;
};

// Read-only. It shows what concerns the user of its login, so a list that outlives that login
// answers -13 to every use.
class UserBackLinkList final : public LinkCursor {
 public:
  static ApiResult<std::unique_ptr<UserBackLinkList>> Open(Session& session);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiResult<ItemId> Move(Movement movement) override;
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;
  ApiResult<uint32_t> Count() override;

 private:
  using LinkCursor::LinkCursor;

  ApiError CheckLogin() const;
};

// The permission that the owner gives to the delegate; 0 without a link.
ApiResult<uint32_t> ReadDelegatePermission(const Session& session, RecordId owner,
                                           RecordId delegate);

}  // namespace ko

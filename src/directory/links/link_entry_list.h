// The users who hold rights in the post office, each with a mask of KO_RIGHT_ bits. Only the post
// office's own login changes them.
#pragma once

#include <memory>

#include "directory/links/link_cursor.h"

namespace ko {

class LinkEntryList final : public LinkCursor {
 public:
  static ApiResult<std::unique_ptr<LinkEntryList>> Open(Session& session);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  // The source is a directory that stands on an active user, who starts without any right.
  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override;

 private:
  using LinkCursor::LinkCursor;
};

// 0 for a user who is not in the list.
ApiResult<uint32_t> ReadUserRights(const Session& session, RecordId user);

}  // namespace ko

// The settings that the own post office keeps for its exchange with others. The library stores them
// and gives them no meaning. Changing them takes KO_RIGHT_EXCHANGE.
#pragma once

#include <memory>

#include "directory/links/link_cursor.h"

namespace ko {

class PostOfficeSettingsList final : public LinkCursor {
 public:
  static ApiResult<std::unique_ptr<PostOfficeSettingsList>> Open(Session& session);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  // The source is a directory. Each call makes one more set of settings for its current entry.
  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override;

 private:
  using LinkCursor::LinkCursor;
};

}  // namespace ko

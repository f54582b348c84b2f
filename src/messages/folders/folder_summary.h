// A list of exactly two folders, the inbox and the outbox, which needs no index.
#pragma once

#include <cstdint>
#include <memory>

#include "core/lists/record_list.h"

namespace ko {

class FolderSummary final : public RecordList {
 public:
  static ApiResult<std::unique_ptr<FolderSummary>> Open(Session& session);

  // Every move ends on one of the two, also a step that answers `kNoItem`.
  ApiResult<ItemId> Move(Movement movement) override;
  // Any other id leaves the list on no folder.
  ApiResult<ItemId> GoTo(ItemId item) override;
  ApiResult<uint32_t> Count() override { return 2U; }
  ApiError ErrorAtEnd() const override { return ApiError::kOk; }

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

 private:
  explicit FolderSummary(Session& session);
};

}  // namespace ko

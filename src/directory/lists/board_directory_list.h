// The post office's public mailing lists, whose names it shows after a "#" as those of boards are.
#pragma once

#include <memory>

#include "directory/lists/directory_sub_list.h"

namespace ko {

class BoardDirectoryList final : public DirectorySubList {
 public:
  static ApiResult<std::unique_ptr<BoardDirectoryList>> Open(Session& session);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  // A name may be given with its "#" or without.
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;

 private:
  using DirectorySubList::DirectorySubList;

  ApiError AddAsRecipient(RecipientEntryList& recipients, uint32_t kind) override;
};

}  // namespace ko

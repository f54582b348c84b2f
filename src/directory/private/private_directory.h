// A user's own address book, which lies in his mailbox. An entry is of his own making, or a copy
// that stands for a public entry and answers with that one's data.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "directory/directory_list.h"

namespace ko {

// An empty text stands for none.
struct NewPrivateEntry {
  std::string_view name = {};
  uint32_t kind = 0;  // KO_KIND_USER, KO_KIND_POST_OFFICE or KO_KIND_LIST
  std::string_view comments = {};
  // It may begin with the name of the private entry through which the new one is reached.
  std::string_view address = {};
};

class PrivateDirectory final : public DirectoryList {
 public:
  // The users and the post offices.
  static ApiResult<std::unique_ptr<PrivateDirectory>> Open(Session& session);
  static ApiResult<std::unique_ptr<PrivateDirectory>> OpenFiltered(
      Session& session, const DirectoryFilter& filter = {});

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiResult<bool> MaySet(AttributeId id) override;
  // A copy keeps the name, the texts and the route of its original (-13).
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

  // With the public directory as the source, copies its entry and goes there. With a recipient
  // list, adds the public entry to which the current one leads; -50 when there is none.
  ApiError Create(const NewItem& item) override;
  // Makes the entry and goes there.
  ApiError CreateEntry(const NewPrivateEntry& wanted);
  ApiError Destroy() override;

 private:
  using DirectoryList::DirectoryList;

  static ApiResult<std::unique_ptr<PrivateDirectory>> Open(Session& session,
                                                           const DirectoryPlan& plan);

  ApiResult<std::string> RoutingText(const DirectoryRecord& entry);
  ApiError RouteThroughName(const DirectoryRecord& entry, AttributeId id, std::string_view name);
  ApiError AddAsRecipient(const NewItem& recipient);
};

}  // namespace ko

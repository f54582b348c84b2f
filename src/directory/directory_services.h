// The lists and the facts that a session asks of the layers above it.
#pragma once

#include "core/session/session_services.h"
#include "directory/updates/change_queue.h"

namespace ko {

class DirectoryServices final : public SessionServices {
 public:
  ApiResult<std::unique_ptr<List>> OpenDirectoryList(Session& session) override;
  ApiResult<std::unique_ptr<List>> OpenList(Session& session, SessionList list) override;
  ApiResult<uint32_t> RightsOfUser(Session& session, RecordId user) override;
  ApiResult<uint32_t> DelegatePermission(Session& session, RecordId owner,
                                         RecordId delegate) override;
  bool HasQueuedUpdates() const override { return !change_queue_.empty(); }
  ApiError SendQueuedUpdates(Session& session) override;

  ChangeQueue& change_queue() { return change_queue_; }

 private:
  ChangeQueue change_queue_;
};

}  // namespace ko

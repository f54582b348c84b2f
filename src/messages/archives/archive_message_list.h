// The messages of an archive file, as a list. An item's id is its offset in the file plus one.
// Messages can be added, read and copied into a folder, but never changed or deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "messages/archives/archive_contents.h"
#include "messages/message.h"

namespace ko {

class ArchiveMessageList final : public Message {
 public:
  // Creates a file that is missing. Answers -1 when it cannot be opened, and -4 when it is no
  // archive. The list stands on no message yet.
  static ApiResult<std::unique_ptr<ArchiveMessageList>> Open(Session& session,
                                                             std::string_view path);

  // Going beyond the last known message finds those that others have added since.
  ApiResult<ItemId> Move(Movement movement) override;
  // Reaches only the start of a message; any other id leaves the list where it is.
  ApiResult<ItemId> GoTo(ItemId item) override;
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;
  ApiResult<uint32_t> Count() override;
  ApiError ErrorAtEnd() const override { return ApiError::kOk; }

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

  // Appends the source's current message, and stands on the copy. See `AppendToArchive`.
  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override { return ApiError::kFailed; }

  ApiResult<bool> CanModify() override { return false; }
  ApiResult<HeaderLocation> GetHeaderLocation() override { return HeaderLocation(); }
  ApiError ReceiveFiledMessage(Message& destination) override;

 private:
  ArchiveMessageList(Session& session, ArchiveContents contents)
      : Message(session, KO_OBJECT_ARCHIVE), contents_(std::move(contents)) {}

  ApiResult<std::shared_ptr<MessageHeader>> LoadCurrent() override;

  ArchiveContents contents_;
};

}  // namespace ko

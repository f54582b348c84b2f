#include "messages/folders/folder_summary.h"

#include "core/session/session.h"
#include "ko/folder_attributes.h"
#include "messages/folders/folder_attributes.h"

namespace ko {

FolderSummary::FolderSummary(Session& session)
    : RecordList(session, KO_OBJECT_FOLDER_SUMMARY, session.MailboxFileId()) {}

ApiResult<std::unique_ptr<FolderSummary>> FolderSummary::Open(Session& session) {
  return std::unique_ptr<FolderSummary>(new FolderSummary(session));
}

ApiResult<ItemId> FolderSummary::Move(Movement movement) {
  const bool to_inbox = movement == Movement::kFirst || movement == Movement::kPrev;
  const ItemId before = Current();
  const ItemId reached = SetCurrent(to_inbox ? kInboxFolder : kOutboxFolder);
  const bool is_step = movement == Onward(movement);
  return is_step && (before == kNoItem || before == reached) ? kNoItem : reached;
}

ApiResult<ItemId> FolderSummary::GoTo(ItemId item) {
  return SetCurrent(item == kInboxFolder || item == kOutboxFolder ? item : kNoItem);
}

ApiResult<AttributeValue> FolderSummary::GetAttribute(AttributeId id) {
  if (id == KO_ATTR_STORED_BYTES) return NumberValue(ReadCurrentNumber(FieldTag::kTotalSize));
  return GetFolderAttribute(*this, id);
}

ApiError FolderSummary::SetAttribute(AttributeId id, const AttributeInput& value) {
  return id == KO_ATTR_BOOKMARK ? SetFolderBookmark(*this, value.Number()) : ApiError::kFailed;
}

}  // namespace ko

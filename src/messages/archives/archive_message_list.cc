/*
 * Presents an archive file as a list of messages whose item ids are archive positions, so that 0
 * means no item. Moves and lookups answer from the known contents, and read the file again where
 * these may have fallen behind. The current header is loaded from the shared file at the current
 * position. Create appends a message to the archive, and ReceiveFiledMessage goes the other way,
 * from the archive to a destination.
 */
#include "messages/archives/archive_message_list.h"

#include "ko/message_attributes.h"
#include "ko/session_attributes.h"
#include "messages/archives/archive_file.h"
#include "messages/archives/archive_transfer.h"
#include "messages/header/header_attributes.h"

namespace ko {
namespace {

ArchivePosition PositionAfterMove(const ArchiveContents& contents, ArchivePosition from,
                                  Movement movement) {
  switch (movement) {
    case Movement::kFirst:
      return contents.FirstPosition();
    case Movement::kLast:
      return contents.LastPosition();
    case Movement::kNext:
      return contents.NextPosition(from);
    case Movement::kPrev:
      break;
  }
  return contents.PreviousPosition(from);
}

}  // namespace

ApiResult<std::unique_ptr<ArchiveMessageList>> ArchiveMessageList::Open(Session& session,
                                                                        std::string_view path) {
  KO_ASSIGN_OR_RETURN(ArchiveContents contents, ArchiveContents::Open(session, path));
  return std::unique_ptr<ArchiveMessageList>(new ArchiveMessageList(session, std::move(contents)));
}

ApiResult<ItemId> ArchiveMessageList::Move(Movement movement) {
  // At the last known message kNext would run out, so the file is asked for newer ones first;
  // kLast asks in any case, as the last known message may no longer be the last.
  const bool runs_out =
      IsForward(movement) && PositionAfterMove(contents_, Current(), movement) == kNoItem;
  if (runs_out || movement == Movement::kLast) KO_RETURN_IF_ERROR(contents_.CatchUp());
  // Worked out again, because catching up may have added positions or dropped the last one.
  const ArchivePosition reached = PositionAfterMove(contents_, Current(), movement);
  if (reached == kNoItem) return kNoItem;
  // Dropped even if the move ends where it began, as kLast can on the last message.
  ForgetHeader();
  return SetCurrent(reached);
}

ApiResult<ItemId> ArchiveMessageList::GoTo(ItemId item) {
  // An id past the last known position may belong to a message appended since; a smaller one is
  // settled without catching up.
  if (item > contents_.LastPosition()) KO_RETURN_IF_ERROR(contents_.CatchUp());
  return contents_.Contains(item) ? SetCurrent(item) : kNoItem;
}

ApiResult<ItemId> ArchiveMessageList::Match(AttributeId id, const AttributeInput& value,
                                            MatchFlags flags) {
  if (id == KO_ATTR_RECORD_ID) return GoTo(value.Number());
  return List::Match(id, value, flags);  // NOLINT(bugprone-parent-virtual-call): it has no index
}

ApiResult<uint32_t> ArchiveMessageList::Count() {
  // A list that knows some messages answers with these, so the count can lag behind the file until
  // something else catches up.
  if (contents_.count() == 0) KO_RETURN_IF_ERROR(contents_.CatchUp());
  return contents_.count();
}

ApiResult<std::shared_ptr<MessageHeader>> ArchiveMessageList::LoadCurrent() {
  return std::make_shared<MessageHeader>(
      MessageSource(contents_.file(), ArchiveContents::OffsetOf(Current())));
}

ApiResult<AttributeValue> ArchiveMessageList::GetAttribute(AttributeId id) {
  switch (id) {
    case KO_ATTR_NAME:
      return AttributeValue::Text(contents_.file()->Path());
    case KO_ATTR_MESSAGE_FLAGS:
      return AttributeValue::Flag(true);
    // No message record stands behind these.
    case KO_ATTR_STORED_UNIQUE_ID:
    case KO_ATTR_POST_OFFICE_UNIQUE_ID: {
      KO_ASSIGN_OR_RETURN(const auto header, HeaderBuffer());
      return GetHeaderAttribute(*header, id, kNoField);
    }
    default:
      return Message::GetAttribute(id);
  }
}

ApiError ArchiveMessageList::SetAttribute(AttributeId id, const AttributeInput& value) {
  if (id == KO_ATTR_MESSAGE_FLAGS || id == KO_ATTR_HEADER_FLAG_1) return ApiError::kFailed;
  return Message::SetAttribute(id, value);
}

ApiError ArchiveMessageList::Create(const NewItem& item) {
  // The cast also gives null for a null source, so that and a source that is no message fail
  // alike.
  auto* const source = dynamic_cast<Message*>(item.source);
  if (source == nullptr) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const auto header, source->HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const ArchivePosition position, AppendToArchive(*this, contents_, *header));
  SetCurrent(position);
  return ApiError::kOk;
}

ApiError ArchiveMessageList::ReceiveFiledMessage(Message& destination) {
  return FileFromArchive(*this, destination);
}

}  // namespace ko

// The messages of a bulletin board as one user sees them. All readers share the entries, so the
// read state is not in those: it is one mark for each user, up to which everything counts as read.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "messages/message.h"

namespace ko {

class BoardMessageList : public Message {
 public:
  // Of the board on which a list of boards stands, if that list lets this session see it.
  static ApiResult<std::unique_ptr<BoardMessageList>> Open(List& boards,
                                                           const MessageSelection& selection = {});
  // One message of that board. The list stands on it and cannot be walked.
  static ApiResult<std::unique_ptr<BoardMessageList>> OpenById(List& boards, RecordId entry);

  ApiResult<uint32_t> Count() override;
  ApiResult<bool> Refresh() override;
  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

  // Messages get onto a board only by being sent to it.
  ApiError Create(const NewItem& /*item*/) override { return ApiError::kNotPermitted; }
  ApiError Destroy() override;
  // Those who administer boards may, and so may the user who posted it at this post office.
  ApiResult<bool> CanModify() override;

  // The first also marks all earlier messages, the second all later ones.
  ApiError MarkRead() override;
  ApiError MarkUnread() override;

 private:
  enum class MarkDirection : uint8_t { kForward, kBack };

  explicit BoardMessageList(Session& session) : Message(session, KO_OBJECT_BOARD_MESSAGE) {}

  ApiError FindUserContainer();
  ApiResult<uint32_t> ReadThroughMark();
  ApiResult<bool> IsRead();
  // Answers false when the mark is there already, or beyond.
  ApiResult<bool> MoveMark(uint32_t mark, MarkDirection direction);

  RecordId reader_ = 0;     // the user who opened the list
  RecordId container_ = 0;  // his, in the message index; a guest has none
  // The sequence numbers marked through this handle. They stay read here even if another session
  // of the user takes the mark back.
  std::set<uint32_t> read_set_;
};

}  // namespace ko

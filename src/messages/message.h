// The handle through which a caller sees messages: those of a folder one after the other, one that
// was opened by its id, or a new one that is being composed.
//
// What is done with a message lives beside this class: see sending/, filing/ and replies/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/lists/record_list.h"
#include "messages/conversation_id.h"
#include "messages/header/message_header.h"
#include "store/records/store_file_reference.h"

namespace ko {

// Where the entries of a list lie. A new message lies nowhere.
struct MessageFolder {
  StoreFileId mailbox = {};
  RecordId owner = 0;  // the directory entry of the user or the board whose mailbox it is
  RecordId folder = 0;
  ObjectType container_kind = 0;  // the type of the list that it was opened under
  ItemId opener_item = kNoItem;   // what that list stood on
};

// Which of them it shows.
struct MessageSelection {
  CriteriaProgram filter = {};
  // By conversation, and across the whole mailbox: only the filter keeps to a folder.
  bool threaded = false;
};

// What names the stored message behind an entry.
struct HeaderLocation {
  static constexpr MessageNumber kNowhere = UINT32_MAX;

  MessageNumber number = kNowhere;
  uint32_t unique_id = 0;
};

// What a handle remembers for its submissions, and of them.
struct SendSettings {
  uint16_t sender_copy = 1;
  RecordId sender_copy_folder = kMessageLogFolder;
  RecordId filed_copy = 0;  // the last entry that a submission made in a folder of the sender's
  uint32_t extra_flags = 0;
  bool keeps_date = false;
  ConversationFormat conversation_format = ConversationFormat::kAnswer;
  // The sender's name as the header got it at the start, and the user whose name it was.
  std::string first_sender;
  RecordId first_sender_entry = 0;
};

// Whether a message that is made from another goes on reading from it.
enum class OriginalLink : uint8_t { kNone, kLinked };

class Message : public RecordList, public HeaderHolder {
 public:
  // A new message from the user who is logged in.
  static ApiResult<std::unique_ptr<Message>> OpenNew(Session& session);
  // The same, in the conversation of the source's current message and with copies of its items.
  static ApiResult<std::unique_ptr<Message>> OpenFrom(Message& source);
  // The messages of the folder on which a folder list or a folder summary stands. The mailbox is
  // refreshed, and the list stands on no message yet.
  static ApiResult<std::unique_ptr<Message>> Open(List& folders,
                                                  const MessageSelection& selection = {});
  // The same for a folder of the user's own mailbox.
  static ApiResult<std::unique_ptr<Message>> OpenFolder(Session& session, RecordId folder,
                                                        const MessageSelection& selection = {});
  // One entry of the user's own mailbox. The list stands on it and cannot be walked.
  static ApiResult<std::unique_ptr<Message>> OpenById(Session& session, RecordId entry);

  ApiResult<ItemId> Move(Movement movement) override;
  ApiResult<ItemId> GoTo(ItemId item) override;
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;
  ApiResult<uint32_t> Count() override;
  ApiError ErrorAtEnd() const override;

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiResult<uint32_t> GetAttrSize(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  ApiError SetBinaryAttr(AttributeId id, ByteView value) override;
  std::optional<AttributeValue> ValueWhenAbsent(AttributeId id) const override;
  ValueType ValueTypeOf(AttributeId id) const override;
  uint16_t GetCodePage() override;

  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override;

  // The header of the current message. It is made from the entry, at the first call after a move.
  ApiResult<std::shared_ptr<MessageHeader>> HeaderBuffer() override;

  // Whether the current message may be changed or deleted.
  virtual ApiResult<bool> CanModify() { return true; }
  virtual ApiResult<HeaderLocation> GetHeaderLocation();
  // The KO_MESSAGE_ bits of the current entry.
  ApiResult<uint16_t> GetFlags();
  virtual ApiError MarkRead();
  virtual ApiError MarkUnread();
  // For a list whose messages are not in the post office: copies the current one into that folder.
  virtual ApiError ReceiveFiledMessage(Message& /*destination*/) { return ApiError::kFailed; }

  bool IsBeingComposed() const { return is_being_composed_; }
  // Whether the list stands on an entry of a folder.
  bool IsInFolder() const { return folder_.folder != 0 && Current() != kNoItem; }
  const MessageFolder& folder() const { return folder_; }
  RecordId GetFolderId() const { return folder_.folder; }
  RecordId OwnerEntryId() const { return folder_.owner; }
  void SetContainerKind(ObjectType kind) { folder_.container_kind = kind; }
  SendSettings& send_settings() { return send_settings_; }

 protected:
  Message(Session& session, ObjectType type) : RecordList(session, type, {}) {}

  // A derived class calls one of these from its static `Open`, or none if it finds its messages
  // itself.
  ApiError InitNew();
  // A new message in the source's code page and conversation, with the source's items.
  ApiError InitFrom(Message& source, OriginalLink link);
  ApiError InitList(const MessageFolder& folder, const MessageSelection& selection);
  // Finds the folder itself. Answers -1 for a record that is no message entry.
  ApiError InitById(const MessageFolder& folder, RecordId entry);

  // Makes the header of the current item, of which there is one. It need not read anything.
  virtual ApiResult<std::shared_ptr<MessageHeader>> LoadCurrent();
  // Makes the next `HeaderBuffer` ask `LoadCurrent`, as it does anyway for another current item.
  void ForgetHeader();

 private:
  ApiError StartComposing(uint16_t code_page);
  ApiError AttachMailbox(StoreFileId mailbox);

  MessageFolder folder_;
  StoreFileReference foreign_mailbox_;
  bool is_being_composed_ = false;
  bool shows_whole_folder_ = false;
  std::shared_ptr<MessageHeader> header_;
  ItemId header_item_ = kNoItem;
  SendSettings send_settings_;
};

}  // namespace ko

// The header of one message, which the message and every list opened under it share.
//
// That of a stored message is read when it is first needed, and no further than is needed. What is
// read is the record as this session may see it, and changing that changes no stored byte.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/handle.h"
#include "messages/header/header_attributes.h"
#include "messages/header/message_source.h"
#include "messages/header/record_buffer.h"
#include "messages/header/stored_header.h"
#include "platform/function_ref.h"

namespace ko {

class ItemFileSet;
class RecipientList;

// Where the message was listed.
struct HeaderContext {
  RecordId entry = 0;
  RecordId owner = 0;  // the directory entry whose mailbox holds it
};

class MessageHeader {
 public:
  // That of a new message: dated now, and without fields.
  explicit MessageHeader(Session& session);
  // That of a new message, which starts as a copy of another's record.
  MessageHeader(Session& session, RecordBuffer record);
  // That of a stored message. A list that moves on makes a new one.
  explicit MessageHeader(const MessageSource& source);
  MessageHeader(const MessageHeader&) = delete;
  MessageHeader& operator=(const MessageHeader&) = delete;
  ~MessageHeader();

  // The header of the enclosure that lies there in this stored message's data.
  ApiResult<std::shared_ptr<MessageHeader>> OpenEnclosed(uint32_t position, uint32_t size);

  Session& session() const { return session_; }
  bool IsStored() const { return source_.has_value(); }
  // Whether it lies in the text of another message, as an enclosure.
  bool IsEnclosed() const { return sub_offset_ != 0; }
  // Null for a new message. Ask for the fixed part first, since loading may move the source on.
  MessageSource* source() { return source_ ? &*source_ : nullptr; }

  // These load what they need. A bad header answers -12 from then on; a read that failed answers
  // its own code, and is tried again by the next call.

  // With the item counts as this session sees them. To change it, ask for the whole record.
  ApiResult<const HeaderFixedPart*> FixedPart();
  // The whole record. It stays at that address for the life of the header.
  ApiResult<RecordBuffer*> Record();
  // The same record, but it is only sure to hold the fields of these types.
  ApiResult<const RecordBuffer*> RecordWith(TypeSet types);
  // The first such field, or null.
  ApiResult<const TaggedField*> FindField(TypeSet types);
  // That of the header's texts: the session's when it names none, or does not load.
  uint16_t CodePage();

  // Calls `change` on the whole record. If that fails, the fields, the fixed part and the delivery
  // list lose all that it added. Changes may nest.
  ApiError Change(FunctionRef<ApiError(RecordBuffer&)> change);

  // The rest of these answer -1 for a new message.

  // Reads the record afresh, as this session sees it, without the changes made to this header.
  ApiResult<RecordBuffer> ReadAsSeen();
  // The same with every byte as it is stored, the names of all blind recipients included.
  ApiResult<RecordBuffer> ReadAsStored();
  // Answers -12 unless these bytes of the stored text lie where items and enclosures may.
  ApiError CheckDataRange(uint32_t position, uint32_t size);

  // Marks or hides a recipient, or completes its marker, for all holders of the stored message.
  // Any other change answers -13, as does a message that is not in the message text file. The
  // sender, and a field that is not where it is stored, answer -1.
  ApiError SetFlagTag(FieldId field, FieldType new_type);

  HeaderContext& context() { return context_; }
  // Of the message that this one answers, forwards or encloses; or null.
  const std::shared_ptr<MessageHeader>& OriginalHeader() const { return original_; }
  void SetOriginalHeader(std::shared_ptr<MessageHeader> original) {
    original_ = std::move(original);
  }
  // A number that the process gives to no other header.
  uint32_t identity() const { return identity_; }

  // Where the message is to be delivered. A stored message starts with nowhere.
  RecipientList& DeliveryList();
  // The work files of its items; null until there is one.
  std::shared_ptr<ItemFileSet>& item_files() { return item_files_; }
  // The attribute value that was built last and has not been read again; none at first.
  std::optional<KeptHeaderValue>& kept_value() { return kept_value_; }

 private:
  enum class Loaded : uint8_t { kNothing, kHeaderPart, kAll };

  MessageHeader(Session& session, std::optional<MessageSource> source);

  ApiError Load(Loaded wanted);
  ApiError LoadFields();
  ApiError LoadRecipientBlock(const RunReader& read);
  ApiResult<RunByte> StoredTypeByte(FieldId field) const;

  Session& session_;
  uint32_t identity_;
  std::optional<MessageSource> source_;
  uint32_t sub_offset_ = 0;  // of an enclosure's header, within the text that holds it
  // As stored: this header's, and that of the message whose text it lies in.
  HeaderFixedPart stored_;
  HeaderFixedPart outermost_;

  RecordBuffer record_;
  Loaded loaded_ = Loaded::kNothing;
  ApiError lasting_error_ = ApiError::kOk;

  HeaderContext context_;
  std::shared_ptr<MessageHeader> original_;
  std::unique_ptr<RecipientList> delivery_list_;
  std::shared_ptr<ItemFileSet> item_files_;
  std::optional<KeptHeaderValue> kept_value_;
};

// A handle under which the lists of a header's fields can be opened.
class HeaderHolder {
 public:
  // The header that such a list shows. Answers -1 when the handle stands on no message.
  virtual ApiResult<std::shared_ptr<MessageHeader>> HeaderBuffer() = 0;

 protected:
  ~HeaderHolder() = default;
};

// Answers -1 for a handle that is no `HeaderHolder`.
ApiResult<std::shared_ptr<MessageHeader>> HeaderOf(Handle& parent);

}  // namespace ko

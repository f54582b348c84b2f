/*
 * Reads, stores and derives the id that links a message to its conversation. Reading takes it from
 * the folder entry or from the header, while storing goes to the header record through one helper
 * that limits the size and picks the format. Deriving reads the original's id, extends its bytes
 * and stores the result in the answering message.
 */
#include "messages/conversation_id.h"

#include <utility>

#include "messages/message.h"
#include "platform/thread_id.h"

namespace ko {
namespace {

constexpr size_t kConversationFormatSize = sizeof(uint32_t);

ApiResult<std::optional<ConversationId>> ConversationOfEntry(const RecordCursor& entry) {
  KO_ASSIGN_OR_RETURN(auto bytes, IfPresent(entry.Data(FieldTag::kConversationId)));
  // The bytes decide whether there is an id, so the format is read only when there are some.
  if (!bytes || bytes->empty()) return std::nullopt;
  KO_ASSIGN_OR_RETURN(const uint32_t format, entry.Number(FieldTag::kConversationFormat));
  return ConversationId{static_cast<ConversationFormat>(format), *std::move(bytes)};
}

ApiError StoreConversationBytes(Message& message, ByteView bytes) {
  if (bytes.size() > kMaxThreadIdSize) return ApiError::kHeaderFull;
  // An id no longer than a new one can only start a conversation. For a longer one, the message's
  // send settings tell whether it is an answer or a forward.
  const ConversationId id = {bytes.size() <= kNewThreadIdSize
                                 ? ConversationFormat::kFirst
                                 : message.send_settings().conversation_format,
                             ToBytes(bytes)};
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header->Record());
  return record->ReplaceFields(kNoField, FieldType::kConversationId, id.Data());
}

}  // namespace

ConversationId ConversationId::New() { return {.bytes = qDateAddOrCreateThreadID()}; }

std::optional<ConversationId> ConversationId::Of(const RecordBuffer& record) {
  const TaggedField* const field = record.FindField(FieldType::kConversationId);
  // Data of exactly four bytes passes and gives an id with a format but no bytes. Those who derive
  // from an id therefore test the bytes as well.
  if (field == nullptr || field->data.size() < kConversationFormatSize) return std::nullopt;
  return ConversationId{static_cast<ConversationFormat>(field->Number()),
                        ToBytes(AsBytes(field->data).subspan(kConversationFormatSize))};
}

std::string ConversationId::Data() const {
  // The format takes the first four bytes, so an id of 30 bytes becomes 34 characters.
  Bytes data(kConversationFormatSize);
  StoreU32(data, 0, static_cast<uint32_t>(format));
  return std::string(AsText(data)).append(AsText(bytes));
}

ApiResult<std::optional<ConversationId>> ReadConversationId(Message& message) {
  if (message.IsInFolder()) {
    KO_ASSIGN_OR_RETURN(const RecordCursor entry, message.OpenCurrentRecord());
    return ConversationOfEntry(entry);
  }
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const RecordBuffer* const record, header->Record());
  return ConversationId::Of(*record);
}

ApiError SetConversationId(Message& message, ByteView value) {
  // The caller's format is skipped, not checked. One to three bytes can hold no format and are
  // refused, while an empty value goes on to the removal.
  if (value.size() >= kConversationFormatSize) {
    return StoreConversationBytes(message, value.subspan(kConversationFormatSize));
  }
  if (!value.empty()) return ApiError::kHeaderFull;
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header->Record());
  record->DeleteFields(FieldType::kConversationId);
  return ApiError::kOk;
}

ApiError DeriveConversationId(Message& message, Message& original) {
  KO_ASSIGN_OR_RETURN(const auto conversation, ReadConversationId(original));
  if (!conversation || conversation->bytes.empty()) return ApiError::kFailed;
  return StoreConversationBytes(message, qDateAddOrCreateThreadID(conversation->bytes));
}

ApiError JoinConversationIfAny(Message& message, Message& original) {
  KO_ASSIGN_OR_RETURN(const auto conversation, ReadConversationId(original));
  // Only a missing id is excused here; a failure to read the original has already been answered
  // above.
  if (!conversation || conversation->bytes.empty()) return ApiError::kOk;
  return DeriveConversationId(message, original);
}

}  // namespace ko

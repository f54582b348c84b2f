#include "messages/replies/original_message.h"

#include <utility>

#include "ko/message_attributes.h"
#include "messages/enclosures/enclosed_message_list.h"
#include "messages/items/item_data.h"
#include "messages/message.h"

namespace ko {
namespace {

bool MayLinkOriginal(MessageHeader& header, MessageHeader& original) {
  if (header.OriginalHeader() != nullptr) return IsSameMessage(*header.OriginalHeader(), original);
  // No message can enclose itself.
  for (const MessageHeader* link = &original; link != nullptr;
       link = link->OriginalHeader().get()) {
    if (link == &header) return false;
  }
  return true;
}

}  // namespace

ApiResult<std::shared_ptr<MessageHeader>> TakeOriginal(Session& session,
                                                       std::shared_ptr<MessageHeader> original) {
  if (&original->session() == &session) return original;
  KO_ASSIGN_OR_RETURN(const RecordBuffer* const record, original->Record());
  if (record->FindField(FieldType::kEnclosure) != nullptr) return ApiError::kFailed;
  return std::make_shared<MessageHeader>(session, *record);
}

ApiError SetOriginalMessage(Message& message, Handle& original) {
  auto* const list = dynamic_cast<List*>(&original);
  auto* const source = list != nullptr ? dynamic_cast<Message*>(&list->Target()) : nullptr;
  if (source == nullptr || !message.IsBeingComposed()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(auto source_header, source->HeaderBuffer());
  KO_RETURN_IF_ERROR(source_header->Record());
  if (!MayLinkOriginal(*header, *source_header)) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(source_header, TakeOriginal(message.GetSession(), std::move(source_header)));

  if (header->OriginalHeader() == nullptr) header->SetOriginalHeader(source_header);
  message.SetContainerKind(source->GetType());
  message.send_settings().conversation_format = ConversationFormat::kForward;
  KO_RETURN_IF_ERROR(EncloseOriginal(header));
  KO_RETURN_IF_ERROR(JoinConversationIfAny(message, *source));
  return static_cast<ApiError>(KO_ORIGINAL_ENCLOSED);
}

}  // namespace ko

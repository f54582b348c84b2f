// The calls that send, store and copy a message.

#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "core/session/session.h"
#include "ko/message_calls.h"
#include "messages/filing/remote_copy.h"
#include "messages/message.h"
#include "messages/recipients/recipient_entry_list.h"
#include "messages/sending/send.h"

namespace ko {

extern "C" {

KoError KO_CALL KoSend(KoHandle message) {
  return AnswerCode(message, [](Message& self) { return Send(self); });
}

KoError KO_CALL KoStoreToOutbox(KoHandle message) {
  return AnswerCode(
      message, [](Message& self) { return StoreToOutbox(self); }, ApiError::kMissingArgument);
}

KoError KO_CALL KoStoreMessageInFolder(KoHandle message, KoHandle folders, uint32_t options) {
  return AnswerCode(message, [&](Message& self) -> ApiError {
    KO_ASSIGN_OR_RETURN(List* const target, OptionalList(folders));
    return StoreInFolder(self, target, options);
  });
}

KoError KO_CALL KoSaveDraft(KoHandle message, KoHandle folders) {
  return KoStoreMessageInFolder(message, folders, 0);
}

KoError KO_CALL KoRemoteCopy(KoHandle message, KoHandle destination, uint16_t options) {
  return AnswerCode(message, [&](Message& self) {
    auto* target = ObjectBehind<Session>(destination);
    return target != nullptr ? RemoteCopy(self, *target, options) : ApiError::kFailed;
  });
}

KoError KO_CALL KoSetConversationID(KoHandle message, KoHandle original) {
  return AnswerCode(message, [&](Message& self) {
    auto* source = ObjectBehind<Message>(original);
    return source != nullptr ? DeriveConversationId(self, *source) : ApiError::kFailed;
  });
}

uint32_t KO_CALL KoMatchRecip(KoHandle recipients, const char* name, const char* address,
                              uint32_t flags) {
  return AnswerNumber(recipients, [&](List& self) -> ApiResult<ItemId> {
    // Not the list behind a view, which would be moved without the view's knowing.
    auto* entries = dynamic_cast<RecipientEntryList*>(&self);
    if (entries == nullptr || name == nullptr) return ApiError::kFailed;
    return entries->FindRecipient(name, OptionalText(address), flags);
  });
}

}  // extern "C"
}  // namespace ko

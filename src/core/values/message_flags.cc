#include "core/values/message_flags.h"

namespace ko {
namespace {

struct MessageFlagForms {
  uint32_t stored;
  uint16_t api;
};

constexpr MessageFlagForms kMessageFlagForms[] = {
    {kMessageStatusDeleted, KO_MESSAGE_DELETED},
    {kMessageStatusRead, KO_MESSAGE_READ},
    {kMessageStatusReadByDelegate, KO_MESSAGE_READ_BY_DELEGATE},
    {kMessageStatusReceiptPending, KO_MESSAGE_RECEIPT_PENDING},
    {kMessageStatusApplicationMark, KO_MESSAGE_APPLICATION_MARK},
    {kMessageStatusPriority1, KO_MESSAGE_PRIORITY_1},
    {kMessageStatusPriorityAbove1, KO_MESSAGE_PRIORITY_ABOVE_1},
    {kMessageStatusShared, KO_MESSAGE_SHARED},
};

}  // namespace

uint16_t ConvertStoredFlags(uint32_t stored_flags) {
  uint16_t api_flags = 0;
  for (const MessageFlagForms& flag : kMessageFlagForms) {
    if ((stored_flags & flag.stored) != 0) api_flags |= flag.api;
  }
  return api_flags;
}

uint32_t ConvertApiFlags(uint16_t api_flags) {
  uint32_t stored_flags = 0;
  for (const MessageFlagForms& flag : kMessageFlagForms) {
    if ((api_flags & flag.api) != 0) stored_flags |= flag.stored;
  }
  return stored_flags;
}

}  // namespace ko

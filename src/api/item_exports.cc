// The calls on the content of a message's item.

#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "ko/item_calls.h"
#include "messages/items/item.h"
#include "messages/items/item_entry_list.h"

namespace ko {

extern "C" {

KoHandle KO_CALL KoItemOpen(KoHandle items, uint32_t format, uint32_t mode) {
  return AnswerHandle(items, [&](ItemEntryList& self) -> ApiResult<std::unique_ptr<Item>> {
    KO_ASSIGN_OR_RETURN(const ItemMode item_mode, ItemModeOf(mode));
    KO_ASSIGN_OR_RETURN(const ItemList item, self.CurrentItem());
    return Item::Open(item, format, item_mode);
  });
}

KoError KO_CALL KoItemClose(KoHandle item) {
  return AnswerClosing(
      item, [](Item& self) { return self.Close(); }, ApiError::kFailed);
}

uint32_t KO_CALL KoItemRead(KoHandle item, void* buffer, uint32_t length) {
  return AnswerCount(item, [&](Item& self) { return ReadForCaller(self, buffer, length); });
}

uint32_t KO_CALL KoItemWrite(KoHandle item, const void* data, uint32_t length) {
  return AnswerCount(item, [&](Item& self) { return WriteForCaller(self, data, length); });
}

uint32_t KO_CALL KoItemSeek(KoHandle item, int32_t offset, uint32_t origin) {
  if (ObjectBehind<Item>(item) == nullptr) return 0;
  const auto position = RunOn(item, [&](Item& self) -> ApiResult<uint32_t> {
    KO_ASSIGN_OR_RETURN(const SeekOrigin from, CallerSeekOrigin(origin));
    return self.Seek(offset, from);
  });
  return position.value_or(KO_ITEM_SEEK_FAILED);
}

uint32_t KO_CALL KoItemTell(KoHandle item) {
  return AnswerFact(item, [](Item& self) { return self.Tell(); });
}

KoError KO_CALL KoItemGetAttribute(KoHandle item, uint32_t id, void* value) {
  return AnswerCode(item, [&](Item& self) {
    return value != nullptr ? self.CopyAttributeTo(id, value) : ApiError::kFailed;
  });
}

KoError KO_CALL KoItemSetAttribute(KoHandle item, uint32_t id, const void* value) {
  return AnswerCode(item, [&](Item& self) {
    if (value == nullptr) return ApiError::kFailed;
    return self.SetAttribute(id, AttributeInput::FromCaller(id, value));
  });
}

}  // extern "C"
}  // namespace ko

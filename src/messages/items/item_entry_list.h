// The items of one message, by their titles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "messages/header/header_entry_list.h"
#include "messages/items/item_list.h"

namespace ko {

class ItemEntryList : public HeaderEntryList {
 public:
  // Stands on the first item.
  static ApiResult<std::unique_ptr<ItemEntryList>> Open(std::shared_ptr<MessageHeader> header);

  // The way to the current item's content. Answers -1 when the list stands on none.
  ApiResult<ItemList> CurrentItem() const;

  uint32_t Capacity() override;
  // Appends an item with that name as its title, and stands on it. With a source, which is another
  // such list, it is a copy of the current item there, and the position is a KO_COPY_ITEM_ mode.
  // A failure leaves nothing behind.
  ApiError Create(const NewItem& item) override;
  // Goes to the last item afterwards.
  ApiError Destroy() override;

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiResult<AttributeValue> QueryAttribute(AttributeId id, const AttributeInput& argument) override;
  std::optional<AttributeValue> ValueWhenAbsent(AttributeId id) const override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

 private:
  explicit ItemEntryList(std::shared_ptr<MessageHeader> header);

  ApiError AppendItem(RecordBuffer& record, const NewItem& item,
                      const std::optional<ItemList>& source);
};

}  // namespace ko

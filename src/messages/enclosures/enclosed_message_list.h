// The messages that one message encloses. A list that is opened under it shows the recipients,
// items or enclosures of the one on which it stands.
#pragma once

#include <cstdint>
#include <memory>

#include "messages/header/header_entry_list.h"

namespace ko {

class EnclosedMessageList : public HeaderEntryList {
 public:
  // Stands on the first enclosure.
  static ApiResult<std::unique_ptr<EnclosedMessageList>> Open(
      std::shared_ptr<MessageHeader> header);

  // The current enclosure's. Those of a stored enclosure can be counted, but answer -1 here.
  ApiResult<std::shared_ptr<MessageHeader>> HeaderBuffer() override;

  // Nothing holds the list to it.
  uint32_t Capacity() override;
  // Only a new message that has an original takes enclosures. Without a source the new one is that
  // original; a source is another such list, which stands on an enclosure of the original.
  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override;

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ValueType ValueTypeOf(AttributeId id) const override;

 private:
  explicit EnclosedMessageList(std::shared_ptr<MessageHeader> header);
};

// Encloses the header's original, and then all that the original encloses.
ApiError EncloseOriginal(const std::shared_ptr<MessageHeader>& header);

}  // namespace ko

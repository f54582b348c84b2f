// The sender or the recipients of one message. Adding and removing keep the header's fields and its
// delivery list in step, and an addition that fails leaves both as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ko/recipients.h"
#include "messages/header/header_entry_list.h"

namespace ko {

class RecipientEntryList : public HeaderEntryList {
 public:
  // The mask is one of the KO_RECIPIENTS_ sets, or any other.
  static ApiResult<std::unique_ptr<RecipientEntryList>> Open(std::shared_ptr<MessageHeader> header,
                                                             TypeSet mask);

  // Adds the source's current item with a KO_RECIPIENT_ kind, and stands on the new entry. The name
  // is that of someone to be reached through a post office. A directory, or a list of folders,
  // boards or mailing lists, is asked to `Create` with this list as its source: see addressing.h.
  ApiError Add(List& source, uint32_t kind, std::string_view name = {});
  ApiError Create(const NewItem& item) override;
  // Removes the current entry with its group and its deliveries, and goes to the first.
  ApiError Destroy() override;

  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;
  // Goes to the recipient of that name whose first location is `address`, or who has none when that
  // is empty. With KO_MATCH_PREFIX the name may go on, and an empty address stands for any.
  ApiResult<ItemId> FindRecipient(std::string_view name, std::string_view address,
                                  MatchFlags flags);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  // "Name (comment) at location".
  ApiResult<std::string> DisplayText();

 private:
  RecipientEntryList(std::shared_ptr<MessageHeader> header, TypeSet mask);

  ApiError AddFrom(List& source, uint32_t kind, std::string_view name);
  ApiError AddMember(List& members, uint32_t kind, std::string_view name);
  ApiError ChangeEntryKind(FieldId entry, FieldType new_type) override;
  ApiError CompleteMarker();
};

}  // namespace ko

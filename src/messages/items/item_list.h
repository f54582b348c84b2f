// The representations of one item: its content in each format that it has.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "messages/header/item_entry.h"
#include "messages/header/message_header.h"
#include "messages/items/item_format.h"

namespace ko {

struct Representation {
  FieldId field = kNoField;
  ItemEntry entry;
};

// Whether a copy may leave its bytes in the message that is being enclosed, until the send.
enum class Sharing : uint8_t { kNone, kAllowed };

// A cheap value. It knows the item by its title field, and so stays with it whatever else is added
// or deleted. Changes answer -1 for a stored message, and -2 when the header is full.
class ItemList {
 public:
  // The header part is loaded, and `title` is one of its fields.
  ItemList(std::shared_ptr<MessageHeader> header, const RecordBuffer& record, FieldId title);

  MessageHeader& header() const { return *header_; }
  const RecordBuffer& record() const { return *record_; }
  FieldId title() const { return title_; }

  // In the order of their creation.
  std::vector<Representation> Representations() const;
  std::optional<Representation> Find(const ItemFormat& format) const;
  // That of the first representation; kNone without one.
  ItemClass Class() const;
  uint32_t TotalSize() const;

  // Appends an empty representation of the description's class, sub-kind and parameter.
  ApiResult<Representation> Create(const ItemEntry& description);
  // Appends a copy of a representation that `source` has. `context` is that of the progress report.
  ApiError CreateCopy(MessageHeader& source, const ItemEntry& entry, Sharing sharing,
                      Handle* context);
  // Answers -1 when the representation is gone.
  ApiError Update(FieldId representation, const std::function<void(ItemEntry&)>& update);
  // Deletes it with its work file.
  ApiError Destroy(FieldId representation);

 private:
  std::shared_ptr<MessageHeader> header_;
  const RecordBuffer* record_;
  FieldId title_;
};

// What the entries of the item with this title hold as their `item_index`. Hidden items count.
std::optional<uint16_t> ItemIndexOf(const RecordBuffer& record, FieldId title);
// The place directly behind the last field of these types, or else in front of all fields.
FieldId PlaceAfterLast(const RecordBuffer& record, TypeSet types);

// `MessageHeader::Change` for the items of a new message. Work files go with their entries.
ApiError ChangeItems(MessageHeader& header, const std::function<ApiError(RecordBuffer&)>& change);

}  // namespace ko

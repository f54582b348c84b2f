/*
 * Opens one format of an item and passes reads, writes and seeks on to a stream for it.
 * `Item::Open` checks class and mode first, then `OpenItemStream` chooses the stream: a made page
 * descriptor, a converted fax or the stored representation. What concerns the entry and not the
 * content, such as the format parameter, goes through `item_`, where the representation is looked
 * up anew each time.
 */
#include "messages/items/item.h"

#include <utility>

#include "messages/images/fax_item_stream.h"
#include "messages/items/page_descriptor.h"

namespace ko {
namespace {

ApiResult<std::unique_ptr<ItemStream>> OpenItemStream(const ItemList& item,
                                                      const ItemFormat& format, ItemMode mode) {
  // A page descriptor that the item does not hold is made from its first representation, or from
  // an empty entry when it has none.
  if (format.id == KO_FORMAT_PAGE_DESCRIPTOR && !item.Find(format)) {
    const std::vector<Representation> all = item.Representations();
    return MakePageDescriptor(all.empty() ? ItemEntry() : all.front().entry);
  }
  KO_ASSIGN_OR_RETURN(auto stream, RepresentationStream::Open(item, format, mode));
  // Only reading converts a fax; in the other modes the caller works on the stored form.
  if (format.id == KO_FORMAT_FAX && mode == ItemMode::kRead)
    return OpenFaxItemStream(std::move(stream));
  return stream;
}

// An item without representations takes any class but `kNone`; after that, new formats must be of
// the item's class.
bool SuitsItem(ItemClass format_class, const ItemList& item) {
  return format_class != ItemClass::kNone &&
         (item.Class() == format_class || item.Representations().empty());
}

}  // namespace

Item::Item(ItemList item, const ItemFormat& format, std::unique_ptr<ItemStream> stream)
    : item_(std::move(item)), format_(format), stream_(std::move(stream)) {}

ApiResult<std::unique_ptr<Item>> Item::Open(const ItemList& item, FormatId format, ItemMode mode) {
  const ItemClass format_class = ClassOfFormat(format);
  if (item.header().IsEnclosed() || !SuitsItem(format_class, item)) return ApiError::kFailed;
  if (mode == ItemMode::kWrite && format_class == ItemClass::kPageImage) return ApiError::kFailed;
  const ItemFormat* known = FindItemFormat(format);
  // A format can pass the class check and still have no entry in the table. Writing and reading
  // answer this differently.
  if (known == nullptr) {
    return mode == ItemMode::kWrite ? ApiError::kWrongFormat : ApiError::kFailed;
  }
  KO_ASSIGN_OR_RETURN(auto stream, OpenItemStream(item, *known, mode));
  return std::unique_ptr<Item>(new Item(item, *known, std::move(stream)));
}

// The sum is made in 64 bits, so a target before the start or past 32 bits is seen and refused
// before the stream moves: from position 100, an offset of -150 gives -50 and fails. A fax takes
// no seek in any mode.
ApiResult<uint32_t> Item::Seek(int64_t offset, SeekOrigin origin) {
  if (format_.id == KO_FORMAT_FAX || origin > SeekOrigin::kEnd) return ApiError::kFailed;
  if (origin == SeekOrigin::kCurrent) offset += Tell();
  if (origin == SeekOrigin::kEnd) offset += stream_->Size();
  if (!std::in_range<uint32_t>(offset)) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(stream_->SeekTo(static_cast<uint32_t>(offset)));
  return Tell();
}

// A format that the item does not hold counts as deleted already.
ApiError Item::Discard() {
  const std::optional<Representation> held = item_.Find(format_);
  return held ? item_.Destroy(held->field) : ApiError::kOk;
}

// The size is the open stream's, so for a fax opened to read it is what the converting stream
// reports, not the entry's stored size.
ApiResult<AttributeValue> Item::GetAttribute(AttributeId id) {
  if (id == KO_ATTR_CONTENT_SIZE) return AttributeValue::Number(stream_->Size());
  if (id != KO_ATTR_FORMAT_PARAMETER) return ApiError::kFailed;
  const std::optional<Representation> held = item_.Find(format_);
  return held ? AttributeValue::Number(held->entry.format_parameter) : AttributeValue::Nothing();
}

ApiError Item::SetAttribute(AttributeId id, const AttributeInput& value) {
  // Only a size of 0 has an effect. Any other is accepted and ignored.
  if (id == KO_ATTR_CONTENT_SIZE) return value.Number() == 0 ? stream_->Truncate() : ApiError::kOk;
  if (id != KO_ATTR_FORMAT_PARAMETER) return ApiError::kFailed;
  const std::optional<Representation> held = item_.Find(format_);
  if (!held) return ApiError::kOk;
  return item_.Update(held->field,
                      [&value](ItemEntry& entry) { entry.format_parameter = value.Number16(); });
}

ApiResult<ItemMode> ItemModeOf(uint32_t mode) {
  // The check must come before the cast, which would turn any number into a mode.
  if (mode < KO_ITEM_READ || mode > KO_ITEM_READ_WRITE) return ApiError::kFailed;
  return static_cast<ItemMode>(mode);
}

ApiError WriteItemContent(const ItemList& item, FormatId format, ByteView content) {
  KO_ASSIGN_OR_RETURN(const auto opened, Item::Open(item, format, ItemMode::kWrite));
  // An error here returns without `Close`, so the content does not count as written.
  KO_RETURN_IF_ERROR(opened->Write(content));
  return opened->Close();
}

}  // namespace ko

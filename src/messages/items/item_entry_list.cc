/*
 * Presents the items of a message as a list with a current position, each item being a title field
 * in the header record. Create and Destroy run inside ChangeItems, which refuses a stored message,
 * and then move to the last item. Titles and sub-fields are edited directly in the record, while
 * attributes that name a file pass the current item to ExportItem or ImportItem. Entries refer to
 * their item by its ordinal among the titles, so deleting one also means renumbering the entries
 * behind it.
 */
#include "messages/items/item_entry_list.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/progress.h"
#include "ko/message_attributes.h"
#include "messages/header/header_attributes.h"
#include "messages/items/item_copy.h"
#include "messages/items/item_title.h"
#include "messages/items/item_transfer.h"

namespace ko {
namespace {

constexpr uint32_t kMaxItemsOfMessage = 20;

// Nothing without a source; -1 for one that has no item to give.
ApiResult<std::optional<ItemList>> ItemToCopy(List* source) {
  if (source == nullptr) return std::nullopt;
  const auto* items = dynamic_cast<const ItemEntryList*>(source);
  // A null cast means a list of another kind, which is refused like one whose header is enclosed.
  if (items == nullptr || items->header().IsEnclosed()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(ItemList item, items->CurrentItem());
  return item;
}

// The entries of the items behind a deleted one move up by one.
ApiError CloseItemGap(RecordBuffer& record, uint16_t deleted_index, ProgressReport& report) {
  // With item 1 deleted, an entry of index 2 goes to 1 and one of index 0 stays. The deleted
  // item's own entries must be gone before, or they would pass to the item that takes over its
  // index. The loop goes on by field id, so no pointer into the record is held across SetData.
  for (FieldId field = record.FindFieldId(FieldType::kItemEntry); field != kNoField;
       field = record.FindFieldId(FieldType::kItemEntry, field)) {
    ItemEntry entry = ItemEntry::Parse(*record.Field(field));
    if (entry.item_index > deleted_index) --entry.item_index;
    KO_RETURN_IF_ERROR(record.SetData(field, entry.Data()));
    report.Step(0);
  }
  return ApiError::kOk;
}

bool TakesItemPath(AttributeId id) { return id == KO_ATTR_ITEM_FILE || id == KO_ATTR_ITEM_FILE_2; }
bool TakesItemPathPointer(AttributeId id) {
  return id == KO_ATTR_ITEM_FILE_POINTER || id == KO_ATTR_ITEM_FILE_POINTER_2;
}

// Nothing for a null pointer.
std::optional<std::string_view> ItemPathIn(AttributeId id, const AttributeInput& value) {
  if (!TakesItemPathPointer(id) || value.CallerAddress() == nullptr) return value.Text();
  const char* path = nullptr;
  // The caller's buffer holds the address of the path, not its characters. Copying it out makes no
  // demand on the buffer's alignment.
  std::memcpy(static_cast<void*>(&path), value.CallerAddress(), sizeof path);
  if (path == nullptr) return std::nullopt;
  return path;
}

std::optional<FieldType> SubFieldOfAttribute(AttributeId id) {
  for (const FieldType type : kItemSubFields) {
    // Relies on a sub-field's attribute id being equal to what TypeSetOfCode gives for its field
    // type.
    if (TypeSetOfCode(type) == id) return type;
  }
  return std::nullopt;
}

ApiResult<AttributeValue> SubFieldValue(const TaggedField* field) {
  if (field == nullptr) return ApiError::kFailed;
  if (field->type == FieldType::kItemText) return AttributeValue::Text(std::string(field->Text()));
  if (field->type == FieldType::kItemNumber) return AttributeValue::Number(field->Number());
  // Of the sub-field types only the code page is left here, and callers get it as a 16-bit number.
  return AttributeValue::Number16(static_cast<uint16_t>(field->Number()));
}

ApiResult<std::string> SubFieldData(const HeaderText& text, FieldType type,
                                    const AttributeInput& value) {
  if (type == FieldType::kItemText) return text.Data(type, value.Text());
  // The caller's value is read in the width that SubFieldValue answers with: 16 bits for the code
  // page, the full number for kItemNumber.
  return NumberData(type, type == FieldType::kItemNumber ? value.Number() : value.Number16());
}

}  // namespace

ItemEntryList::ItemEntryList(std::shared_ptr<MessageHeader> header)
    : HeaderEntryList(std::move(header), KO_OBJECT_ITEMS, TypeSet(KO_ATTR_ITEM_TITLE)) {}

ApiResult<std::unique_ptr<ItemEntryList>> ItemEntryList::Open(
    std::shared_ptr<MessageHeader> header) {
  // The constructor is private, which rules out make_unique. The list is handed out only once Init
  // has succeeded.
  std::unique_ptr<ItemEntryList> list(new ItemEntryList(std::move(header)));
  KO_RETURN_IF_ERROR(list->Init());
  return list;
}

ApiResult<ItemList> ItemEntryList::CurrentItem() const {
  const FieldId title = CurrentField();
  if (title == kNoField) return ApiError::kFailed;
  // The result shares ownership of the header but merely points to the record.
  return ItemList(shared_header(), record(), title);
}

uint32_t ItemEntryList::Capacity() { return kMaxItemsOfMessage; }

ApiError ItemEntryList::Create(const NewItem& item) {
  // Leaving here, before anything is changed, also skips the move to the last item below.
  if (header().IsStored()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const std::optional<ItemList> source, ItemToCopy(item.source));
  KO_ASSIGN_OR_RETURN(const uint32_t count, Count());
  // With 19 items a twentieth still fits; with 20 the call fails unless the position is
  // KO_COPY_ITEM_BEYOND_LIMIT.
  if (count >= kMaxItemsOfMessage && item.position != KO_COPY_ITEM_BEYOND_LIMIT) {
    return ApiError::kHeaderFull;
  }
  const ApiError error = ChangeItems(
      header(), [&](RecordBuffer& changed) { return AppendItem(changed, item, source); });
  // Last is called after a failed change as well, so the position is set anew in either case.
  return FirstFailure(error, Last().status());
}

ApiError ItemEntryList::AppendItem(RecordBuffer& record, const NewItem& item,
                                   const std::optional<ItemList>& source) {
  ProgressReport report(GetSession(), KO_TASK_ADD_ITEM, this);
  // A copy takes over the source's title only when the caller gives no name. This points into the
  // source's record and is used up before the insertion below.
  const TaggedField* inherited =
      source && !item.has_name() ? source->record().Field(source->title()) : nullptr;
  // An inherited title is in the code page of the source message, a given name in that of the
  // caller.
  KO_ASSIGN_OR_RETURN(
      std::string title_data,
      inherited != nullptr
          ? TitleData(GetSession(), record, inherited->Text(), source->header().CodePage())
          : TitleData(GetSession(), record, item.name, Text().CallerCodePage()));
  // New titles go in front of the sender field, where FindSubField ends its search for the last
  // item's sub-fields.
  KO_ASSIGN_OR_RETURN(const FieldId title,
                      record.InsertFieldAt(record.FindFieldId(FieldType::kSender),
                                           FieldType::kItemTitle, std::move(title_data)));
  // The count in the fixed part has to keep step with the title fields; Destroy lowers it again.
  ++record.fixed().item_count;
  if (!source) return ApiError::kOk;
  // This still runs within the change that Create began, so a failed copy fails the whole change,
  // title included.
  return CopyItem(*source, ItemList(shared_header(), record, title), item.position, report, this);
}

ApiError ItemEntryList::Destroy() {
  ProgressReport report(GetSession(), KO_TASK_REMOVE_ITEM, this);
  KO_ASSIGN_OR_RETURN(ItemList item, CurrentItem());
  KO_RETURN_IF_ERROR(ChangeItems(header(), [&](RecordBuffer& changed) -> ApiError {
    // The index has to be taken while the title is still there, since it is found by counting up
    // to that title.
    const uint16_t index = ItemIndexOf(changed, item.title()).value_or(0);
    // Representations returns a list of its own, so deleting entry fields does not disturb the
    // loop. It finds them through the title, which is why the title goes after them.
    for (const Representation& representation : item.Representations()) {
      KO_RETURN_IF_ERROR(item.Destroy(representation.field));
    }
    DeleteTitle(changed, item.title());
    --changed.fixed().item_count;
    report.Step(0);
    return CloseItemGap(changed, index, report);
  }));
  return Last().status();
}

ApiResult<AttributeValue> ItemEntryList::GetAttribute(AttributeId id) {
  if (const std::optional<FieldType> type = SubFieldOfAttribute(id)) {
    return SubFieldValue(FindSubField(record(), CurrentField(), *type));
  }
  if (id == KO_ATTR_ITEM_CLASS || id == KO_ATTR_ITEM_SIZE) {
    KO_ASSIGN_OR_RETURN(const ItemList item, CurrentItem());
    // An item without representations has size 0, but no class: asking for that fails.
    if (id == KO_ATTR_ITEM_SIZE) return AttributeValue::Number(item.TotalSize());
    if (item.Representations().empty()) return ApiError::kFailed;
    return AttributeValue::Number(static_cast<uint16_t>(item.Class()));
  }
  // The message's own attributes can be read while it has no item.
  if (CurrentField() == kNoField) return GetHeaderAttribute(header(), id, kNoField);
  return HeaderEntryList::GetAttribute(id == KO_ATTR_ITEM_TITLE ? KO_ATTR_NAME : id);
}

ApiResult<AttributeValue> ItemEntryList::QueryAttribute(AttributeId id,
                                                        const AttributeInput& argument) {
  if (!TakesItemPath(id) && !TakesItemPathPointer(id)) {
    return HeaderEntryList::QueryAttribute(id, argument);
  }
  // The answer is the exported file, so the attribute itself carries no value. A null path pointer
  // exports nothing and still succeeds.
  if (const std::optional<std::string_view> path = ItemPathIn(id, argument)) {
    KO_ASSIGN_OR_RETURN(const ItemList item, CurrentItem());
    KO_RETURN_IF_ERROR(ExportItem(item, *path));
  }
  return AttributeValue::Nothing();
}

std::optional<AttributeValue> ItemEntryList::ValueWhenAbsent(AttributeId id) const {
  switch (id) {
    case KO_ATTR_ITEM_CODE_PAGE:
      return AttributeValue::Number16(0);
    case KO_ATTR_ITEM_NUMBER:
      return AttributeValue::Number(kNoItemNumber);
    case KO_ATTR_ITEM_TEXT:
      return AttributeValue::Text("");
    default:
      return std::nullopt;
  }
}

ApiError ItemEntryList::SetAttribute(AttributeId id, const AttributeInput& value) {
  if (TakesItemPath(id) || TakesItemPathPointer(id) || id == KO_ATTR_ITEM_FAX_FILE) {
    const std::optional<std::string_view> path = ItemPathIn(id, value);
    // A null path pointer imports nothing and counts as success, even when the list stands on no
    // item.
    if (!path) return ApiError::kOk;
    KO_ASSIGN_OR_RETURN(const ItemList item, CurrentItem());
    return ImportItem(item, id == KO_ATTR_ITEM_FAX_FILE ? KO_FORMAT_FAX : KO_FORMAT_FILE, *path);
  }
  const FieldId title = CurrentField();
  if (title == kNoField) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(RecordBuffer* const changed, header().Record());
  if (const std::optional<FieldType> type = SubFieldOfAttribute(id)) {
    KO_ASSIGN_OR_RETURN(std::string data, SubFieldData(Text(), *type, value));
    return SetSubField(*changed, title, *type, std::move(data));
  }
  // All three ids write the same title field, and TitleData cuts the text to its maximum length.
  if (id == KO_ATTR_NAME || id == KO_ATTR_SUBJECT || id == KO_ATTR_ITEM_TITLE) {
    KO_ASSIGN_OR_RETURN(std::string data,
                        TitleData(GetSession(), *changed, value.Text(), Text().CallerCodePage()));
    return changed->SetData(title, std::move(data));
  }
  return HeaderEntryList::SetAttribute(id, value);
}

}  // namespace ko

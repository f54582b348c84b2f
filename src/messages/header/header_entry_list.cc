#include "messages/header/header_entry_list.h"

#include <utility>

#include "core/session/session.h"
#include "ko/message_attributes.h"
#include "ko/recipients.h"
#include "messages/header/header_attributes.h"

namespace ko {

ApiResult<FieldType> FieldTypeOfSet(uint32_t type_set) {
  const uint32_t code = CodeOfTypeSet(type_set);
  if (code == 0 || code > kHighestFieldType) return ApiError::kFailed;
  return static_cast<FieldType>(code);
}

HeaderEntryList::HeaderEntryList(std::shared_ptr<MessageHeader> header, ObjectType type,
                                 TypeSet mask)
    : List(header->session(), type), header_(std::move(header)), mask_(mask) {}

ApiError HeaderEntryList::Init() {
  KO_ASSIGN_OR_RETURN(record_, header_->RecordWith(mask_));
  return First().status();
}

ApiResult<ItemId> HeaderEntryList::Move(Movement movement) {
  KO_ASSIGN_OR_RETURN(const uint32_t count, Count());
  switch (movement) {
    case Movement::kFirst:
      return SetCurrentItem(count > 0 ? 1 : kNoItem);
    case Movement::kLast:
      return SetCurrentItem(count);
    case Movement::kNext:
      return Current() < count ? SetCurrentItem(Current() + 1) : kNoItem;
    case Movement::kPrev:
      break;
  }
  return Current() > 1 ? SetCurrentItem(Current() - 1) : kNoItem;
}

ApiResult<uint32_t> HeaderEntryList::Count() {
  const uint64_t revision = record().revision();
  if (counted_ && counted_->revision == revision) return counted_->count;
  uint32_t count = 0;
  for (const TaggedField& field : Candidates()) {
    if (Shows(field)) ++count;
  }
  counted_ = Counted{revision, count};
  return count;
}

const TaggedField* HeaderEntryList::SeekCurrent() const {
  ItemId number = kNoItem;
  for (const TaggedField& field : Candidates()) {
    if (Shows(field) && ++number == Current()) return &field;
  }
  return nullptr;
}

FieldId HeaderEntryList::CurrentField() const { return IdOf(SeekCurrent()); }

ItemId HeaderEntryList::StandOn(FieldId field) {
  ItemId number = kNoItem;
  for (const TaggedField& candidate : Candidates()) {
    if (!Shows(candidate)) continue;
    ++number;
    if (candidate.id == field) return SetCurrentItem(number);
  }
  return kNoItem;
}

ApiResult<AttributeValue> HeaderEntryList::GetAttribute(AttributeId id) {
  const FieldId entry = CurrentField();
  if (entry == kNoField) return ApiError::kFailed;
  if (id == KO_ATTR_HEADER_CODE_PAGE) return AttributeValue::Number16(GetCodePage());
  if (ApiResult<AttributeValue> value = List::GetAttribute(id); value.ok()) return value;
  return GetHeaderAttribute(*header_, id, entry);
}

// A message id counts as a number, and is twice as wide as one.
ApiResult<uint32_t> HeaderEntryList::GetAttrSize(AttributeId id) {
  if (const ApiResult<AttributeValue> value = GetAttribute(id); value.ok()) {
    return value->SizeFor(id);
  }
  return List::GetAttrSize(id);
}

std::optional<AttributeValue> HeaderEntryList::ValueWhenAbsent(AttributeId id) const {
  if (id == KO_ATTR_LAST_LOCATION) id = KO_ATTR_LOCATION;
  return SeekCurrent() != nullptr ? HeaderValueWhenAbsent(id) : std::nullopt;
}

ValueType HeaderEntryList::ValueTypeOf(AttributeId id) const { return HeaderValueType(id); }

ApiError HeaderEntryList::SetAttribute(AttributeId id, const AttributeInput& value) {
  return id == KO_ATTR_ENTRY_TYPE ? SetEntryType(value.Number()) : ApiError::kFailed;
}

ApiError HeaderEntryList::SetEntryType(uint32_t type_set) {
  KO_ASSIGN_OR_RETURN(const FieldType new_type, FieldTypeOfSet(type_set));
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header_->Record());
  const TaggedField* entry = SeekCurrent();
  if (entry == nullptr) return ApiError::kFailed;
  if (new_type == FieldType::kHidden || kMarkedTypes.Contains(new_type)) {
    return header_->SetFlagTag(entry->id, new_type);
  }
  if (kUnmarkedTypes.Contains(entry->type) && kUnmarkedTypes.Contains(new_type)) {
    KO_RETURN_IF_ERROR(ChangeEntryKind(entry->id, new_type));
  }
  record->SetType(entry->id, new_type);
  return ApiError::kOk;
}

ApiError HeaderEntryList::ChangeEntryKind(FieldId /*entry*/, FieldType /*new_type*/) {
  return ApiError::kFailed;
}

ApiError HeaderEntryList::Destroy() {
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header_->Record());
  const FieldId entry = CurrentField();
  if (entry == kNoField) return ApiError::kFailed;
  record->DeleteFieldAt(entry);
  return First().status();
}

}  // namespace ko

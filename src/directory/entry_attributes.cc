#include "directory/entry_attributes.h"

#include "core/lists/field_attributes.h"
#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "core/values/name_text.h"
#include "directory/entry_account.h"
#include "directory/entry_addresses.h"
#include "directory/entry_status.h"
#include "ko/directory_attributes.h"
#include "ko/recipients.h"

namespace ko {
namespace {

constexpr FieldAttribute kEntryFields[] = {
    {KO_ATTR_COMMENTS, FieldTag::kComments},
    {KO_ATTR_COMMENTS_SIZE, FieldTag::kComments, FieldForm::kSize},
    {KO_ATTR_ADDRESS_TEXT, FieldTag::kAddressText},
    {KO_ATTR_ADDRESS_TEXT_SIZE, FieldTag::kAddressText, FieldForm::kSize},
    {KO_ATTR_ADDRESS_TYPE, FieldTag::kAddressType},
    {KO_ATTR_UNICODE_COMMENTS, FieldTag::kWideComments},
    {KO_ATTR_MAILBOX, FieldTag::kMailbox},
};

template <auto kRead>
ApiResult<AttributeValue> EntryText(Session& session, const DirectoryRecord& entry) {
  return TextValue(kRead(session, entry));
}

template <auto kRead>
ApiResult<AttributeValue> EntryNumber(Session& session, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(const uint32_t number, ApiResult<uint32_t>(kRead(session, entry)));
  return AttributeValue::Number(number);
}

template <NameOrder kOrder>
ApiResult<AttributeValue> NarrowName(Session& session, const DirectoryRecord& entry) {
  return TextValue(ShownEntryName(session, entry, kOrder));
}

template <FieldTag kTag, auto kJoin>
ApiResult<AttributeValue> WideName(Session& /*session*/, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(const std::string parts, ReadTextField(entry.record, kTag));
  return AttributeValue::Text(kJoin(parts, kCodePageUtf16));
}

ApiResult<AttributeValue> LockoutOf(Session& session, const DirectoryRecord& entry) {
  return FlagValue(IsEntryLockedOut(session, entry));
}

ApiResult<uint32_t> WholeStatusOf(const Session& session, const DirectoryRecord& entry) {
  return StatusFlags(session, entry, kAllStatusTests);
}

uint32_t LetterOf(const Session& session, const DirectoryRecord& entry) {
  return static_cast<uint8_t>(EntryKindLetter(entry, session.PostOfficeId()));
}

uint32_t PublicKindOf(const Session& /*session*/, const DirectoryRecord& entry) {
  return PublicEntryKind(entry.kind);
}

struct DerivedEntryAttribute {
  AttributeId id;
  ApiResult<AttributeValue> (*read)(Session& session, const DirectoryRecord& entry);
};

constexpr DerivedEntryAttribute kDerivedEntryAttributes[] = {
    {KO_ATTR_NAME, NarrowName<NameOrder::kLastFirst>},
    {KO_ATTR_DISPLAY_NAME, NarrowName<NameOrder::kFirstLast>},
    {KO_ATTR_UNICODE_NAME, WideName<FieldTag::kWideName, JoinNamePartsLastFirst>},
    {KO_ATTR_UNICODE_DISPLAY_NAME, WideName<FieldTag::kWideName, JoinNamePartsFirstLast>},
    {KO_ATTR_UNICODE_ALTERNATE_NAME,
     WideName<FieldTag::kWideAlternateName, JoinNamePartsLastFirst>},
    {KO_ATTR_DISPLAY_TEXT, EntryText<FormatQualifiedName>},

    {KO_ATTR_ENTRY_KIND, EntryNumber<PublicKindOf>},
    {KO_ATTR_KIND_LETTER, EntryNumber<LetterOf>},
    {KO_ATTR_ENTRY_STATUS, EntryNumber<WholeStatusOf>},

    {KO_ATTR_ADDRESS, EntryText<ShortAddress>},
    {KO_ATTR_FULL_ADDRESS, EntryText<FullAddress>},
    {KO_ATTR_LOCATION_NAME, EntryText<LocationName>},
    {KO_ATTR_ROUTING_TEXT, EntryText<RoutingText>},
    {KO_ATTR_OWNING_POST_OFFICE, EntryNumber<OwningPostOffice>},
    {KO_ATTR_NEXT_HOP, EntryNumber<EntryPostOffice>},
    {KO_ATTR_ALIAS_TARGET, EntryNumber<AliasTarget>},

    {KO_ATTR_LOCKED_OUT, LockoutOf},
    {KO_ATTR_LOGIN_MARKS, EntryNumber<ReadLoginMarks>},
};

}  // namespace

bool IsEntryAttribute(AttributeId id) {
  return FindAttribute(kDerivedEntryAttributes, id) != nullptr ||
         FindAttribute(kEntryFields, id) != nullptr;
}

ApiResult<AttributeValue> ReadEntryAttribute(Session& session, const DirectoryRecord& entry,
                                             AttributeId id) {
  if (const auto* row = FindAttribute(kDerivedEntryAttributes, id)) {
    return row->read(session, entry);
  }
  const FieldAttribute* field = FindAttribute(kEntryFields, id);
  if (field == nullptr) return ApiError::kFailed;
  return ReadFieldAttribute(entry.record, *field);
}

}  // namespace ko

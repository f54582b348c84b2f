// The settings of sessions and post offices: numbers in records of a fixed place, and single bits
// of such numbers. A new post office lacks most of them, so an absent one reads 0 and a set makes
// it.
#pragma once

#include <cstdint>

#include "core/lists/field_attributes.h"
#include "store/record_reference.h"
#include "store/records/field.h"

namespace ko {

class PostOfficeHandle;

constexpr FieldAttribute NumberSetting(AttributeId id, FieldTag tag) {
  return {id, tag, FieldForm::kValueOrZero};
}
constexpr FieldAttribute BitSetting(AttributeId id, FieldTag tag, uint32_t bit) {
  return {id, tag, FieldForm::kBit, bit};
}

ApiResult<uint32_t> ReadStoredNumber(PostOfficeHandle& post_office, RecordReference record,
                                     FieldTag tag);
ApiResult<AttributeValue> ReadSetting(PostOfficeHandle& post_office, RecordReference record,
                                      const FieldAttribute& setting);

// Each is a whole change, from the file's lock to its commit.
ApiError WriteSetting(PostOfficeHandle& post_office, RecordReference record,
                      const FieldAttribute& setting, const AttributeInput& value);
ApiError StoreFields(PostOfficeHandle& post_office, RecordReference record,
                     const FieldList& fields);

}  // namespace ko

/*
 * Turns a table row of id, field, form and bit into a read or a write of a record. The id decides
 * between text and number; the form decides what an absent field gives and whether the value, its
 * size or a single bit is meant.
 */
#include "core/lists/field_attributes.h"

#include "core/lists/record_fields.h"

namespace ko {
namespace {

bool IsTextField(const FieldAttribute& attribute) {
  return ValueTypeInId(attribute.id) == ValueType::kText;
}

ApiResult<bool> LacksField(const RecordCursor& record, FieldTag tag) {
  // The record flags count as present without a look at the record's entries.
  if (tag == FieldTag::kRecordFlags) return false;
  // Absence becomes an empty result here, while other failures still reach the caller instead of
  // passing for an absent field.
  KO_ASSIGN_OR_RETURN(const auto entry, IfPresent(record.Entry(tag)));
  return !entry;
}

ApiResult<uint32_t> ReadNumberOrZero(const RecordCursor& record, FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const bool absent, LacksField(record, tag));
  return absent ? 0U : ReadNumberField(record, tag);
}

ApiResult<std::string> ReadTextOrEmpty(const RecordCursor& record, FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const bool absent, LacksField(record, tag));
  return absent ? std::string() : ReadTextField(record, tag);
}

}  // namespace

ApiResult<AttributeValue> ReadFieldAttribute(const RecordCursor& record,
                                             const FieldAttribute& attribute) {
  const FieldTag tag = attribute.tag;
  switch (attribute.form) {
    case FieldForm::kValue:
      return IsTextField(attribute) ? TextValue(ReadTextField(record, tag))
                                    : NumberValue(ReadNumberField(record, tag));
    case FieldForm::kValueOrZero:
      return IsTextField(attribute) ? TextValue(ReadTextOrEmpty(record, tag))
                                    : NumberValue(ReadNumberOrZero(record, tag));
    case FieldForm::kSize:
      return NumberValue(GetFieldSize(record, tag));
    case FieldForm::kBit:
      break;
  }
  KO_ASSIGN_OR_RETURN(const uint32_t bits, ReadNumberOrZero(record, tag));
  return AttributeValue::Flag((bits & attribute.bit) != 0);
}

ApiError WriteFieldAttribute(RecordCursor& record, const FieldAttribute& attribute,
                             const AttributeInput& value) {
  if (attribute.form == FieldForm::kSize) return ApiError::kFailed;
  if (IsTextField(attribute)) return WriteTextField(record, attribute.tag, value.Text());
  uint32_t number = value.Number();
  if (attribute.form == FieldForm::kBit) {
    // The field's other bits must survive, so it is read first. With bit 0x1000, setting turns 0x3
    // into 0x1003 and clearing turns that back into 0x3; an absent field starts from 0. The lock
    // has to cover both the read and the write, or a change made between them would be lost.
    KO_ASSIGN_OR_RETURN(const uint32_t bits, ReadNumberOrZero(record, attribute.tag));
    number = number != 0 ? bits | attribute.bit : bits & ~attribute.bit;
  }
  return WriteNumberField(record, attribute.tag, number);
}

}  // namespace ko

/*
 * Supplies the base answers for attribute reads and writes, which derived classes override and
 * fall back to. Engine code comes in through GetNumber and GetText, which go straight to
 * GetAttribute. A caller's buffer goes through CopyAttributeTo, which uses QueryAttribute so that
 * questions about another attribute are answered too. These calls are virtual, so a derived
 * class's answers take effect in all of these paths.
 */
#include "core/handle.h"

namespace ko {

ApiResult<AttributeValue> Handle::GetAttribute(AttributeId id) {
  switch (id) {
    case KO_ATTR_OBJECT_TYPE:
      return AttributeValue::Number(type_);
    case KO_ATTR_CODE_PAGE:
      return AttributeValue::Number(GetCodePage());
    default:
      return ApiError::kFailed;
  }
}

ApiError Handle::SetAttribute(AttributeId /*id*/, const AttributeInput& /*value*/) {
  return ApiError::kFailed;
}

ApiError Handle::SetBinaryAttr(AttributeId /*id*/, ByteView /*value*/) { return ApiError::kFailed; }

ApiResult<AttributeValue> Handle::QueryAttribute(AttributeId id, const AttributeInput& argument) {
  switch (id) {
    case KO_ATTR_VALUE_TYPE: {
      // The argument is the id being asked about, while `id` is the question itself.
      const ValueType type = ValueTypeOf(argument.Number());
      // An id of no type is reported as unknown rather than answered with the code of kNone.
      if (type == ValueType::kNone) return ApiError::kUnknownAttribute;
      return AttributeValue::Number(static_cast<uint32_t>(type));
    }
    case KO_ATTR_VALUE_SIZE:
      return NumberValue(GetAttrSize(argument.Number()));
    case KO_ATTR_MAY_SET:
      return FlagValue(MaySet(argument.Number()));
    default:
      return GetAttribute(id);
  }
}

std::optional<AttributeValue> Handle::ValueWhenAbsent(AttributeId /*id*/) const {
  return std::nullopt;
}

ApiResult<uint32_t> Handle::GetAttrSize(AttributeId id) {
  switch (ValueTypeOf(id)) {
    case ValueType::kNumber16:
      return uint32_t{sizeof(uint16_t)};
    case ValueType::kNumber32:
      return uint32_t{sizeof(uint32_t)};
    case ValueType::kText:
      // Text has no fixed width, so its size needs the value itself. A failed read ends in
      // kUnknownAttribute, whatever its own error was.
      if (const auto value = GetAttribute(id); value.ok()) return value->SizeFor(id);
      break;
    case ValueType::kNone:
      break;
  }
  return ApiError::kUnknownAttribute;
}

ApiResult<bool> Handle::MaySet(AttributeId /*id*/) { return true; }

ApiResult<uint32_t> Handle::GetNumber(AttributeId id) {
  KO_ASSIGN_OR_RETURN(const AttributeValue value, GetAttribute(id));
  if (!value.is_number()) return ApiError::kFailed;
  return value.NumberFor(id);
}

ApiResult<std::string> Handle::GetText(AttributeId id) {
  KO_ASSIGN_OR_RETURN(AttributeValue value, GetAttribute(id));
  if (value.is_number()) return ApiError::kFailed;
  return std::move(value).text();
}

ApiError Handle::CopyAttributeTo(AttributeId id, void* buffer) {
  // The buffer is input as well as output: the argument is taken from it before any value is
  // written over it.
  const ApiResult<AttributeValue> value =
      QueryAttribute(id, AttributeInput::FromCaller(id, buffer));
  if (value.ok()) {
    value->WriteTo(id, buffer);
  } else if (value.status() == ApiError::kFailed) {
    // Writing a substitute does not turn the answer into a success; the failed status is still
    // returned.
    if (const auto absent = ValueWhenAbsent(id)) absent->WriteTo(id, buffer);
  } else if (value.status() == ApiError::kUnknownAttribute) {
    // A caller that reads without looking at the answer finds nothing rather than its own bytes.
    switch (ValueTypeOf(id)) {
      case ValueType::kText:
        AttributeValue::Text("").WriteTo(id, buffer);
        break;
      case ValueType::kNumber16:
      case ValueType::kNumber32:
        AttributeValue::Number(0).WriteTo(id, buffer);
        break;
      case ValueType::kNone:
        break;  // no width to write at
    }
  }
  return value.status();
}

}  // namespace ko

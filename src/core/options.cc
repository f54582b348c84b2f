#include "core/options.h"

#include <algorithm>

#include "core/attribute_value.h"

namespace ko {
namespace {

ApiResult<AttributeInput> FindOptionValue(OptionTable options, uint32_t id) {
  KO_ASSIGN_OR_RETURN(const void* value, FindOption(options, id));
  if (value == nullptr) return ApiError::kFailed;
  return AttributeInput::FromCaller(id, value);
}

}  // namespace

ApiResult<const void*> FindOption(OptionTable options, uint32_t id) {
  const auto option = std::find_if(options.begin(), options.end(),
                                   [&](const KoOption& entry) { return entry.id == id; });
  if (option == options.end()) return ApiError::kMissingArgument;
  if (ValueTypeInId(id) == ValueType::kNone) return ApiError::kFailed;
  return option->value;
}

ApiResult<std::string_view> FindTextOption(OptionTable options, uint32_t id) {
  KO_ASSIGN_OR_RETURN(const AttributeInput value, FindOptionValue(options, id));
  return value.Text();
}

ApiResult<uint32_t> FindNumberOption(OptionTable options, uint32_t id) {
  KO_ASSIGN_OR_RETURN(const AttributeInput value, FindOptionValue(options, id));
  return value.Number();
}

ApiResult<uint32_t> NumberOptionOr(OptionTable options, uint32_t id, uint32_t if_absent) {
  if (!HasOption(options, id)) return if_absent;
  return FindNumberOption(options, id);
}

bool HasOption(OptionTable options, uint32_t id) {
  return FindOption(options, id).status() != ApiError::kMissingArgument;
}

}  // namespace ko

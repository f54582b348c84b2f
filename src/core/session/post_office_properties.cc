#include "core/session/post_office_properties.h"

#include "core/session/session.h"
#include "core/session/stored_setting.h"
#include "postoffice/settings.h"

namespace ko {
namespace {

constexpr FieldAttribute kPasswordRules[] = {
    BitSetting(KO_PROPERTY_PASSWORD_SWITCH_1, FieldTag::kPasswordFlags, 0x2),
    BitSetting(KO_PROPERTY_REPLACE_GIVEN_PASSWORD, FieldTag::kPasswordFlags,
               kReplaceGivenPasswordRule),
    BitSetting(KO_PROPERTY_PASSWORD_SWITCH_2, FieldTag::kPasswordFlags, 0x8),
    BitSetting(KO_PROPERTY_PASSWORD_SWITCH_3, FieldTag::kPasswordFlags, 0x10),
    NumberSetting(KO_PROPERTY_MIN_PASSWORD_LENGTH, FieldTag::kMinPasswordLength),
    NumberSetting(KO_PROPERTY_PASSWORD_LIFETIME, FieldTag::kPasswordLifetime),
    NumberSetting(KO_PROPERTY_LOCKOUT_LIMIT, FieldTag::kLockoutLimit),
};

// One switch is stored as its opposite, so this converts in both directions.
uint16_t ConvertPropertyValue(AttributeId id, uint32_t value) {
  if (id == KO_PROPERTY_PASSWORD_SWITCH_1) return value == 0 ? 1 : 0;
  return static_cast<uint16_t>(value);
}

}  // namespace

ApiResult<RecordReference> PostOfficeProperties::OwnEntry() const {
  KO_ASSIGN_OR_RETURN(const RecordId entry, GetOwnEntry(session_.GetPostOffice()));
  return RecordReference{kDirectoryFile, entry};
}

ApiResult<AttributeValue> PostOfficeProperties::GetAttribute(AttributeId id) {
  const FieldAttribute* rule = FindAttribute(kPasswordRules, id);
  if (rule == nullptr) return Handle::GetAttribute(id);
  KO_ASSIGN_OR_RETURN(const RecordReference entry, OwnEntry());
  KO_ASSIGN_OR_RETURN(const AttributeValue stored,
                      ReadSetting(session_.GetPostOfficeHandle(), entry, *rule));
  return AttributeValue::Number16(ConvertPropertyValue(id, stored.NumberFor(id)));
}

ApiError PostOfficeProperties::SetAttribute(AttributeId id, const AttributeInput& value) {
  const bool permitted = session_.IsMobileSession() ? session_.IsAdministrator()
                                                    : session_.HasRight(KO_RIGHT_SETTINGS);
  if (!permitted) return ApiError::kNotPermitted;
  const FieldAttribute* rule = FindAttribute(kPasswordRules, id);
  if (rule == nullptr) return ApiError::kUnknownAttribute;
  KO_ASSIGN_OR_RETURN(const RecordReference entry, OwnEntry());
  return WriteSetting(session_.GetPostOfficeHandle(), entry, *rule,
                      ConvertPropertyValue(id, value.Number16()));
}

ValueType PostOfficeProperties::ValueTypeOf(AttributeId id) const {
  if (FindAttribute(kPasswordRules, id) != nullptr) return ValueType::kNumber16;
  return Handle::ValueTypeOf(id);
}

}  // namespace ko

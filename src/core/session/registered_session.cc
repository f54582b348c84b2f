#include "core/session/registered_session.h"

#include "core/session/post_office_settings.h"
#include "core/session/stored_setting.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

constexpr FieldAttribute kPreferenceSettings[] = {
    NumberSetting(KO_ATTR_PREFERENCE_NUMBER_1, FieldTag::kExchangeSetting2),
    NumberSetting(KO_ATTR_PREFERENCE_NUMBER_2, FieldTag::kExchangeSetting3),
    NumberSetting(KO_ATTR_PREFERENCE_NUMBER_3, FieldTag::kExchangeSetting10),
    BitSetting(KO_ATTR_PREFERENCE_SWITCH_1, FieldTag::kPreferenceFlags, 0x1),
    BitSetting(KO_ATTR_PREFERENCE_SWITCH_2, FieldTag::kPreferenceFlags, 0x2),
    BitSetting(KO_ATTR_PREFERENCE_SWITCH_3, FieldTag::kPreferenceFlags, 0x4),
    BitSetting(KO_ATTR_PREFERENCE_SWITCH_4, FieldTag::kPreferenceFlags, 0x8),
    BitSetting(KO_ATTR_PREFERENCE_SWITCH_5, FieldTag::kPreferenceFlags, 0x10),
    BitSetting(KO_ATTR_PREFERENCE_SWITCH_6, FieldTag::kPreferenceFlags, 0x20),
};

bool IsUnsupportedPreference(AttributeId id) {
  return id == KO_ATTR_PREFERENCE_UNSUPPORTED_1 || id == KO_ATTR_PREFERENCE_UNSUPPORTED_2 ||
         id == KO_ATTR_PREFERENCE_UNSUPPORTED_3;
}

}  // namespace

ApiResult<std::unique_ptr<Session>> RegisteredSession::Open(
    std::string_view path, OptionTable options, std::unique_ptr<SessionServices> services) {
  std::unique_ptr<RegisteredSession> session(new RegisteredSession(std::move(services)));
  KO_RETURN_IF_ERROR(session->Connect(path, options));
  return session;
}

ApiResult<Bytes> RegisteredSession::ReadPreferenceText() const {
  KO_ASSIGN_OR_RETURN(const RecordCursor record,
                      OpenRecord(GetPostOfficeHandle(), PreferencesRecord()));
  KO_ASSIGN_OR_RETURN(Bytes text, record.Data(FieldTag::kPreferenceText));
  return text;
}

ApiResult<AttributeValue> RegisteredSession::GetAttribute(AttributeId id) {
  const bool needs_login =
      id != KO_ATTR_COMPARE_OPTION && id != KO_ATTR_SESSION_CODE_PAGE && id != KO_ATTR_TEXT_LIBRARY;
  if (needs_login && !IsLoggedIn()) return ApiError::kFailed;

  if (IsUnsupportedPreference(id)) return ApiError::kUnsupported;
  if (const FieldAttribute* setting = FindAttribute(kPreferenceSettings, id)) {
    return ReadSetting(GetPostOfficeHandle(), PreferencesRecord(), *setting);
  }
  if (id == KO_ATTR_PREFERENCE_TEXT || id == KO_ATTR_PREFERENCE_TEXT_SIZE) {
    KO_ASSIGN_OR_RETURN(const Bytes text, ReadPreferenceText());
    return id == KO_ATTR_PREFERENCE_TEXT
               ? AttributeValue::Text(std::string(UpToNul(AsText(text))))
               : AttributeValue::Number(static_cast<uint32_t>(text.size()));
  }
  return Session::GetAttribute(id);
}

ValueType RegisteredSession::ValueTypeOf(AttributeId id) const {
  return id == KO_ATTR_PREFERENCE_TEXT ? ValueType::kText : Session::ValueTypeOf(id);
}

ApiError RegisteredSession::SetAttribute(AttributeId id, const AttributeInput& value) {
  if (!IsLoggedIn()) return ApiError::kFailed;
  if (!IsAdministrator()) return ApiError::kNotPermitted;
  if (IsUnsupportedPreference(id)) return ApiError::kUnsupported;

  PostOfficeHandle& store = GetPostOfficeHandle();
  if (const FieldAttribute* setting = FindAttribute(kPreferenceSettings, id)) {
    const uint32_t number = setting->form == FieldForm::kBit ? value.Number16() : value.Number();
    return WriteSetting(store, PreferencesRecord(), *setting, number);
  }
  switch (id) {
    case KO_ATTR_PREFERENCE_TEXT:
      return StoreFields(store, PreferencesRecord(), {{FieldTag::kPreferenceText, value.Text()}});
    case KO_ATTR_TRASH_ENABLED:
    case KO_ATTR_MESSAGE_LOG_ENABLED:
      // Unlike a plain session, this one sets these where both read them.
      return WriteSetting(store, {kDirectoryFile, UserPostOfficeId()}, *FindPostOfficeSetting(id),
                          value);
    default:
      return Session::SetAttribute(id, value);
  }
}

}  // namespace ko

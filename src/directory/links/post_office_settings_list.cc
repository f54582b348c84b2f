#include "directory/links/post_office_settings_list.h"

#include "core/session/session.h"
#include "core/session/stored_setting.h"
#include "core/values/name_text.h"
#include "directory/entries/chosen_entry.h"
#include "ko/link_attributes.h"

namespace ko {
namespace {

constexpr FieldAttribute kExchangeSettings[] = {
    NumberSetting(KO_ATTR_EXCHANGE_TIME, FieldTag::kExchangeTime),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_1, FieldTag::kExchangeSetting1),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_2, FieldTag::kExchangeSetting2),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_3, FieldTag::kExchangeSetting3),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_4, FieldTag::kExchangeSetting4),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_5, FieldTag::kExchangeSetting5),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_6, FieldTag::kExchangeSetting6),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_7, FieldTag::kExchangeSetting7),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_8, FieldTag::kExchangeSetting8),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_9, FieldTag::kExchangeSetting9),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_10, FieldTag::kExchangeSetting10),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_11, FieldTag::kExchangeSetting11),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_12, FieldTag::kExchangeSetting12),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_13, FieldTag::kExchangeSetting13),
    NumberSetting(KO_ATTR_EXCHANGE_SETTING_14, FieldTag::kExchangeSetting14),
};

FieldList FirstExchangeSettings() {
  return {{FieldTag::kExchangeTime, 0U},      {FieldTag::kExchangeSetting1, 0U},
          {FieldTag::kExchangeSetting4, 1U},  {FieldTag::kExchangeSetting5, 0U},
          {FieldTag::kExchangeSetting10, 1U}, {FieldTag::kExchangeSetting6, 7U}};
}

ApiError CheckExchangeRight(const Session& session) {
  return session.HasRight(KO_RIGHT_EXCHANGE) ? ApiError::kOk : ApiError::kNotPermitted;
}

}  // namespace

ApiResult<std::unique_ptr<PostOfficeSettingsList>> PostOfficeSettingsList::Open(Session& session) {
  std::unique_ptr<PostOfficeSettingsList> list(
      new PostOfficeSettingsList(session, KO_OBJECT_EXCHANGE_SETTINGS, kDirectoryFile));
  KO_RETURN_IF_ERROR(list->Init({LinkKind::kSettings, session.PostOfficeId()}));
  return list;
}

ApiResult<AttributeValue> PostOfficeSettingsList::GetAttribute(AttributeId id) {
  if (const auto* setting = FindAttribute(kExchangeSettings, id)) return ReadCurrentField(*setting);
  if (id == KO_ATTR_LINK_SOURCE) return NumberValue(ReadCurrentNumber(FieldTag::kParent));
  if (id != KO_ATTR_NAME) return LinkCursor::GetAttribute(id);
  KO_ASSIGN_OR_RETURN(const AttributeValue name,
                      ReadCurrentField({id, FieldTag::kTargetName, FieldForm::kValueOrZero}));
  return AttributeValue::Text(JoinPairLastFirst(name.text()));
}

ApiError PostOfficeSettingsList::SetAttribute(AttributeId id, const AttributeInput& value) {
  KO_RETURN_IF_ERROR(CheckExchangeRight(GetSession()));
  const FieldAttribute* setting = FindAttribute(kExchangeSettings, id);
  return setting != nullptr ? SetCurrentLinkField(*setting, value) : ApiError::kUnknownAttribute;
}

ApiError PostOfficeSettingsList::Create(const NewItem& item) {
  KO_RETURN_IF_ERROR(CheckExchangeRight(GetSession()));
  KO_ASSIGN_OR_RETURN(DirectoryChange change, DirectoryChange::Begin(GetSession()));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord partner,
                      ChosenInPublicDirectory(GetSession(), item.source));
  if (partner.id() == entry()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const RecordId link,
                      CreateLinkRecord(change, {LinkKind::kSettings, entry(), partner.id()},
                                       {.fields = FirstExchangeSettings()}));
  return CommitNewLink(change, link);
}

ApiError PostOfficeSettingsList::Destroy() {
  KO_RETURN_IF_ERROR(CheckExchangeRight(GetSession()));
  return RemoveCurrentLink();
}

}  // namespace ko

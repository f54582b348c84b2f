#include "core/session/post_office_settings.h"

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "postoffice/settings.h"

namespace ko {
namespace {

constexpr PostOfficeSetting PostOfficeSwitch(AttributeId id, uint32_t bit, uint32_t right) {
  return {BitSetting(id, FieldTag::kPostOfficeFlags, bit), right};
}

constexpr PostOfficeSetting AdministratorSwitch(AttributeId id, uint32_t bit) {
  return PostOfficeSwitch(id, bit, PostOfficeSetting::kOwnLoginOnly);
}

constexpr PostOfficeSetting UpdateSwitch(AttributeId id, uint32_t bit) {
  return {BitSetting(id, FieldTag::kOptionBits, bit), KO_RIGHT_DIRECTORY_UPDATES};
}

constexpr PostOfficeSetting kPostOfficeSettings[] = {
    PostOfficeSwitch(KO_ATTR_WRITE_ONLY_UNDER_LOCK, kHoldFilesReadOnlySetting, KO_RIGHT_SETTINGS),
    PostOfficeSwitch(KO_ATTR_MESSAGE_LOG_ENABLED, 0x4, KO_RIGHT_SETTINGS),
    PostOfficeSwitch(KO_ATTR_TRASH_ENABLED, 0x8, KO_RIGHT_SETTINGS),
    PostOfficeSwitch(KO_ATTR_EXCHANGE_SWITCH, 0x10, KO_RIGHT_EXCHANGE),
    PostOfficeSwitch(KO_ATTR_SITE_SWITCH_2, 0x20, KO_RIGHT_SETTINGS),
    PostOfficeSwitch(KO_ATTR_SITE_SWITCH_1, 0x40, KO_RIGHT_SETTINGS),
    PostOfficeSwitch(KO_ATTR_LOCK_STAMPS, kLockStampsSetting, KO_RIGHT_SETTINGS),

    AdministratorSwitch(KO_ATTR_AUTOMATIC_UPDATES, kAutomaticUpdatesSetting),
    AdministratorSwitch(KO_ATTR_ADMIN_SWITCH_1, 0x80),
    AdministratorSwitch(KO_ATTR_ADMIN_SWITCH_2, 0x100),
    AdministratorSwitch(KO_ATTR_ADMIN_SWITCH_3, 0x200),
    AdministratorSwitch(KO_ATTR_ADMIN_SWITCH_4, 0x400),
    AdministratorSwitch(KO_ATTR_ADMIN_SWITCH_5, 0x800),
    AdministratorSwitch(KO_ATTR_COMPARE_OPTION, kCompareSetting),

    UpdateSwitch(KO_ATTR_SEND_UPDATES, 0x1),
    UpdateSwitch(KO_ATTR_SEND_UPDATES_ALIAS, 0x1),
    UpdateSwitch(KO_ATTR_UPDATE_SWITCH_1, 0x2),
    UpdateSwitch(KO_ATTR_UPDATE_SWITCH_2, 0x4),
    UpdateSwitch(KO_ATTR_SEND_BOARD_UPDATES, 0x8),
    UpdateSwitch(KO_ATTR_UPDATE_SWITCH_3, 0x10),

    {NumberSetting(KO_ATTR_POST_OFFICE_PROPERTY_FLAGS, FieldTag::kPostOfficePropertyFlags),
     KO_RIGHT_DIRECTORY_UPDATES},
    {NumberSetting(KO_ATTR_UNCOUNTED_USER_PROPERTY_FLAGS, FieldTag::kUncountedUserPropertyFlags),
     KO_RIGHT_DIRECTORY_UPDATES},
    {NumberSetting(KO_ATTR_SITE_NUMBER_1, FieldTag::kSiteNumber1), KO_RIGHT_SETTINGS},
    {NumberSetting(KO_ATTR_SITE_NUMBER_2, FieldTag::kSiteNumber2), KO_RIGHT_SETTINGS},
    {NumberSetting(KO_ATTR_SITE_NUMBER_3, FieldTag::kSiteNumber3), KO_RIGHT_SETTINGS},
    {NumberSetting(KO_ATTR_SITE_NUMBER_4, FieldTag::kSiteNumber4), KO_RIGHT_SETTINGS},
    {NumberSetting(KO_ATTR_SITE_NUMBER_5, FieldTag::kSiteNumber5), KO_RIGHT_SETTINGS},
    {NumberSetting(KO_ATTR_EXCHANGE_SETTING_1, FieldTag::kExchangeSetting1), KO_RIGHT_SETTINGS},
    {NumberSetting(KO_ATTR_EXCHANGE_SETTING_2, FieldTag::kExchangeSetting2), KO_RIGHT_SETTINGS},
    {NumberSetting(KO_ATTR_EXCHANGE_SETTING_3, FieldTag::kExchangeSetting3), KO_RIGHT_SETTINGS},
};

bool IsInFlagsWord(const PostOfficeSetting& setting) {
  return setting.tag == FieldTag::kPostOfficeFlags;
}

}  // namespace

const PostOfficeSetting* FindPostOfficeSetting(AttributeId id) {
  return FindAttribute(kPostOfficeSettings, id);
}

ApiResult<AttributeValue> ReadPostOfficeSetting(const Session& session,
                                                const PostOfficeSetting& setting) {
  const RecordId entry =
      IsInFlagsWord(setting) ? session.UserPostOfficeId() : session.PostOfficeId();
  return ReadSetting(session.GetPostOfficeHandle(), {kDirectoryFile, entry}, setting);
}

ApiError WritePostOfficeSetting(Session& session, const PostOfficeSetting& setting,
                                const AttributeInput& value) {
  const bool permitted = setting.right == PostOfficeSetting::kOwnLoginOnly
                             ? session.IsFullAdministrator()
                             : session.HasRight(setting.right);
  if (!permitted) return ApiError::kNotPermitted;

  OwnPostOffice& own = session.own_post_office();
  const bool switches_updates = setting.id == KO_ATTR_AUTOMATIC_UPDATES;
  const bool on = value.Number() != 0;
  if (switches_updates && own.automatic_updates() == on) return ApiError::kOk;

  uint32_t flags = 0;
  const auto change = [&](RecordCursor& entry) -> ApiError {
    KO_RETURN_IF_ERROR(WriteFieldAttribute(entry, setting, value));
    KO_ASSIGN_OR_RETURN(flags, entry.NumberOr(FieldTag::kPostOfficeFlags, 0));
    return ApiError::kOk;
  };
  KO_RETURN_IF_ERROR(
      ChangeRecord(session.GetPostOfficeHandle(), {kDirectoryFile, own.entry()}, change));
  if (IsInFlagsWord(setting)) own.SetFlags(flags);
  if (switches_updates) own.set_automatic_updates(on);
  return ApiError::kOk;
}

}  // namespace ko

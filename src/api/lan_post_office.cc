#include "api/lan_post_office.h"

#include <initializer_list>

#include "core/session/post_office_properties.h"
#include "core/session/session.h"
#include "core/string_table.h"
#include "directory/boards/board_creation.h"

namespace ko {
namespace {

struct FirstSetting {
  AttributeId id;
  uint32_t value;
};

struct LanChoices {
  bool automatic_updates = false;
  bool exchange_switch = false;
};

ApiError StoreFirstSettings(Handle& handle, std::initializer_list<FirstSetting> settings) {
  for (const FirstSetting& setting : settings) {
    KO_RETURN_IF_ERROR(handle.SetAttribute(setting.id, setting.value));
  }
  return ApiError::kOk;
}

ApiError StoreSiteSettings(Session& session, const LanChoices& choices) {
  return StoreFirstSettings(session, {{KO_ATTR_WRITE_ONLY_UNDER_LOCK, 1},
                                      {KO_ATTR_AUTOMATIC_UPDATES, choices.automatic_updates},
                                      {KO_ATTR_MESSAGE_LOG_ENABLED, 1},
                                      {KO_ATTR_TRASH_ENABLED, 1},
                                      {KO_ATTR_EXCHANGE_SWITCH, choices.exchange_switch},
                                      {KO_ATTR_SITE_SWITCH_2, 1},
                                      {KO_ATTR_SITE_NUMBER_1, 31},
                                      {KO_ATTR_SITE_NUMBER_2, 10},
                                      {KO_ATTR_SITE_NUMBER_3, 69},
                                      {KO_ATTR_SITE_NUMBER_4, 0},
                                      {KO_ATTR_SITE_NUMBER_5, 0},
                                      {KO_ATTR_EXCHANGE_SETTING_1, 3600}});
}

ApiError StorePasswordRules(Session& session) {
  PostOfficeProperties properties(session);
  return StoreFirstSettings(properties, {{KO_PROPERTY_MIN_PASSWORD_LENGTH, 1},
                                         {KO_PROPERTY_PASSWORD_SWITCH_1, 0},
                                         {KO_PROPERTY_PASSWORD_SWITCH_2, 1},
                                         {KO_PROPERTY_LOCKOUT_LIMIT, 3},
                                         {KO_PROPERTY_PASSWORD_LIFETIME, 0}});
}

ApiError StoreUpdateSettings(Session& session) {
  return StoreFirstSettings(session, {{KO_ATTR_SEND_UPDATES_ALIAS, 1},
                                      {KO_ATTR_UPDATE_SWITCH_1, 1},
                                      {KO_ATTR_UPDATE_SWITCH_2, 1},
                                      {KO_ATTR_SEND_BOARD_UPDATES, 1},
                                      {KO_ATTR_UPDATE_SWITCH_3, 1},
                                      {KO_ATTR_POST_OFFICE_PROPERTY_FLAGS, 17},
                                      {KO_ATTR_UNCOUNTED_USER_PROPERTY_FLAGS, 17}});
}

ApiError FurnishLanPostOffice(Session& session, const LanChoices& choices,
                              std::string_view password) {
  // A board's name is stored without the mark that is shown before it.
  const std::string_view board = LoadStringA(StringId::kDirectoryUpdatesName).substr(1);
  KO_RETURN_IF_ERROR(AddBoardEntry(session, board, BoardPurpose::kDirectoryUpdates));
  KO_RETURN_IF_ERROR(StoreSiteSettings(session, choices));
  KO_RETURN_IF_ERROR(StorePasswordRules(session));
  if (choices.automatic_updates) KO_RETURN_IF_ERROR(StoreUpdateSettings(session));
  return session.SetAttribute(KO_ATTR_CALL_PASSWORD, password);
}

}  // namespace

ApiError CreateLanPostOffice(CreationRequest& request) {
  LanChoices choices;
  KO_ASSIGN_OR_RETURN(choices.automatic_updates, request.IsOn(KO_OPT_AUTOMATIC_UPDATES));
  KO_ASSIGN_OR_RETURN(choices.exchange_switch, request.IsOn(KO_OPT_EXCHANGE_SWITCH));

  KoPostOfficeSetup& setup = request.setup();
  setup.setup_value = 0;
  setup.other_language = std::string_view(setup.language) != "en";
  setup.flags = 0;
  return request.Create(
      [&](Session& session) { return FurnishLanPostOffice(session, choices, request.password()); });
}

}  // namespace ko

// What the creator of a post office decides.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "store/record_ids.h"

namespace ko {

// The folders of every mailbox whose names the creator may choose.
inline constexpr std::array<RecordId, 11> kNamedFolders{
    kInboxFolder, kOutboxFolder,      kMessageLogFolder, kDraftsFolder,
    kTrashFolder, kSessionLogFolder,  kStationeryFolder, kViewsFolder,
    kRulesFolder, kPreferencesFolder, kUserFoldersRoot};

// All texts are in the post office's code page.
struct PostOfficeSetup {
  int32_t setup_value = 0;  // kept as a setting, unless it is negative
  uint16_t code_page = 0;
  bool compare_flag = false;                 // for any language but English
  std::optional<std::string> language = {};  // two letters; required
  std::string password = {};                 // the administrator's; required
  // In the order of kNamedFolders. A folder without one keeps its name from the template.
  std::array<std::optional<std::string>, kNamedFolders.size()> folder_names = {};
  bool ignore_shutdown = false;
};

}  // namespace ko

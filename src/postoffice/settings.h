// The post office's settings, which are fields of its own directory entry. That entry is also its
// administrator.
#pragma once

#include <cstdint>

#include "store/field_tag.h"
#include "store/record_ids.h"
#include "store/record_reference.h"
#include "store/status.h"

namespace ko {

class PostOffice;

inline constexpr RecordReference kPostOfficeRecord{kDirectoryFile, kFileRecord};
inline constexpr RecordReference kMessageIndexRecord{kMessageIndexFile, kFileRecord};

// Bits of FieldTag::kPostOfficeFlags.
inline constexpr uint32_t kHoldFilesReadOnlySetting = 0x1;
inline constexpr uint32_t kAutomaticUpdatesSetting = 0x2;
inline constexpr uint32_t kCompareSetting = 0x1000;
inline constexpr uint32_t kLockStampsSetting = 0x2000;

// In FieldTag::kPasswordFlags: a user must replace a password that an administrator gave.
inline constexpr uint32_t kReplaceGivenPasswordRule = 0x4;

// Both answer 33380 while the post office has no entry yet, and the second for an absent setting.
Result<RecordId> GetOwnEntry(PostOffice& post_office);
Result<uint32_t> GetPostOfficeSetting(PostOffice& post_office, FieldTag tag);

}  // namespace ko

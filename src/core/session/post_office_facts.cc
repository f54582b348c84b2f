#include "core/session/post_office_facts.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "core/session/stored_setting.h"
#include "ko/session_attributes.h"
#include "postoffice/settings.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

struct StoredFact {
  AttributeId id;
  RecordReference record;
  FieldTag field;
};

constexpr RecordReference kMessageIndexHeader{kMessageIndexFile, kHeaderRecord};
constexpr RecordReference kTextTotals{kMessageIndexFile, kTextSpaceRecord};

constexpr StoredFact kStoredFacts[] = {
    {KO_ATTR_RECLAIM_DATE, kMessageIndexHeader, FieldTag::kReclaimDate},
    {KO_ATTR_RECLAIM_TIME, kMessageIndexHeader, FieldTag::kReclaimTime},
    {KO_ATTR_MOBILE, kMessageIndexRecord, FieldTag::kMobileMailbox},
    {KO_ATTR_ADMINISTRATOR_ID, kPostOfficeRecord, FieldTag::kAdministratorUser},
    {KO_ATTR_ACTIVE_USERS, kPostOfficeRecord, FieldTag::kActiveUserCount},
    {KO_ATTR_STORED_MESSAGES, kTextTotals, FieldTag::kMessageCount},
    {KO_ATTR_STORED_BYTES, kTextTotals, FieldTag::kTotalSize},
    {KO_ATTR_FREE_EXTENTS, kTextTotals, FieldTag::kFreeExtentCount},
    {KO_ATTR_FREE_BYTES, kTextTotals, FieldTag::kFreeBytes},
};

ApiResult<uint32_t> ReadCreationDate(PostOfficeHandle& post_office) {
  KO_ASSIGN_OR_RETURN(const auto dictionary,
                      StoreFileReference::Open(post_office, kDictionaryFile));
  return ReadStoredNumber(post_office, {dictionary.id(), kHeaderRecord},
                          FieldTag::kFileCreationDate);
}

ApiResult<uint32_t> ReadSharedFilesSize(PostOfficeHandle& post_office) {
  KO_ASSIGN_OR_RETURN(uint64_t size,
                      ReadStoredNumber(post_office, kTextTotals, FieldTag::kTextSpaceEnd));
  for (const StoreFileId file : {kDirectoryFile, kMessageIndexFile}) {
    const RecordReference header{file, kHeaderRecord};
    KO_ASSIGN_OR_RETURN(const uint32_t records_end,
                        ReadStoredNumber(post_office, header, FieldTag::kRecordSpaceEnd));
    KO_ASSIGN_OR_RETURN(const uint32_t pages_end,
                        ReadStoredNumber(post_office, header, FieldTag::kPageSpaceEnd));
    size += std::max(records_end, pages_end);
  }
  // The three files together can be larger than the attribute can say.
  return static_cast<uint32_t>(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

std::optional<ApiResult<uint32_t>> ReadPostOfficeFact(PostOfficeHandle& post_office,
                                                      AttributeId id) {
  if (id == KO_ATTR_CREATION_DATE) return ReadCreationDate(post_office);
  if (id == KO_ATTR_SHARED_FILES_SIZE) return ReadSharedFilesSize(post_office);
  const StoredFact* fact = FindAttribute(kStoredFacts, id);
  if (fact == nullptr) return std::nullopt;
  return ReadStoredNumber(post_office, fact->record, fact->field);
}

}  // namespace ko

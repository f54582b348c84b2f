#include "postoffice/settings.h"

#include "postoffice/post_office.h"
#include "store/records/record_calls.h"

namespace ko {

Result<RecordId> GetOwnEntry(PostOffice& post_office) {
  KO_ASSIGN_OR_RETURN(const RecordId entry,
                      GetRecordValue(post_office.store(), kPostOfficeRecord, FieldTag::kOwnEntry));
  if (entry == 0) return Status::kFieldAbsent;
  return entry;
}

Result<uint32_t> GetPostOfficeSetting(PostOffice& post_office, FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const RecordId entry, GetOwnEntry(post_office));
  return GetRecordValue(post_office.store(), {kDirectoryFile, entry}, tag);
}

}  // namespace ko

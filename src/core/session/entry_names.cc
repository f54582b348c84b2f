#include "core/session/entry_names.h"

#include "core/session/session.h"
#include "core/values/name_text.h"
#include "store/records/record_calls.h"

namespace ko {

ApiResult<std::string> ReadEntryName(const Session& session, RecordId entry, NameOrder order) {
  if (entry == 0) return std::string();
  KO_ASSIGN_OR_RETURN(
      const std::string parts,
      GetRecordText(session.GetPostOfficeHandle(), {kDirectoryFile, entry}, FieldTag::kName));
  return order == NameOrder::kLastFirst ? JoinNamePartsLastFirst(parts, session.CodePage())
                                        : JoinNamePartsFirstLast(parts, session.CodePage());
}

}  // namespace ko

// From a mailing list to recipients of a message. A member who is gone, cannot be reached or is a
// recipient already is passed over, so that one bad entry never blocks a list. Any other failure is
// the answer, and the caller takes back what was added.
#pragma once

#include <cstdint>

#include "core/api_error.h"

namespace ko {

class RecipientEntryList;
class Session;
struct DirectoryRecord;

// Each member is named in the header. Answers -1 when the list has members and none could be.
ApiError NameListMembers(Session& session, const DirectoryRecord& list,
                         RecipientEntryList& recipients, uint32_t kind);

// For a public list whose name the header has. Only the members at other post offices are named,
// since those do not know the list.
ApiError AddMembersBehindListName(Session& session, const DirectoryRecord& list,
                                  RecipientEntryList& recipients, uint32_t kind);

// The KO_RECIPIENT_ kind of a person for that of a list; any other kind stays as it is.
uint32_t KindOfNamedMember(uint32_t kind);

}  // namespace ko

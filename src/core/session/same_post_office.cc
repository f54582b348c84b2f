#include "core/session/same_post_office.h"

#include "core/lists/list.h"
#include "core/session/session.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"

namespace ko {
namespace {

Result<uint32_t> ReadUniqueIdAfresh(const Session& session) {
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_RETURN_IF_ERROR(RefreshStoreFile(store, kMessageIndexFile));
  return GetStoreFileUniqueId(store, kMessageIndexFile);
}

}  // namespace

ApiResult<bool> IsSamePostOffice(const Session& one, const Session& other) {
  if (&one == &other) return true;
  KO_ASSIGN_OR_RETURN(const uint32_t first, ReadUniqueIdAfresh(one));
  KO_ASSIGN_OR_RETURN(const uint32_t second, ReadUniqueIdAfresh(other));
  return first == second;
}

ApiResult<bool> IsOwnMailboxList(const Session& session, const List& list) {
  if (session.MailboxFileId().is_null() || list.RecordClass() != session.MailboxFileId()) {
    return false;
  }
  return IsSamePostOffice(session, list.GetSession());
}

}  // namespace ko

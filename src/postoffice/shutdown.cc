#include "postoffice/shutdown.h"

#include "postoffice/post_office.h"
#include "postoffice/shutdown_marker.h"
#include "store/io/store_file.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"

namespace ko {
namespace {

Status CheckShutdownRight(const PostOffice& post_office) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office.store()));
  const LoginResultFlags& login = post_office.login_flags();
  return login.own_entry || login.administrator_user ? Status::kOk : Status::kNotAdministrator;
}

// Whether another handle has the file open. Our own hold is given up for the moment of the test.
Result<bool> IsHeldElsewhere(PostOffice& post_office, StoreFileId id) {
  PostOfficeHandle& store = post_office.store();
  const FileSpec spec{id, StoreFileGeneration(store, id)};
  StoreFile* const own = store.open_files().Find(id);
  if (own != nullptr && own->is_locked()) return Status::kFileStillLocked;

  Status status = own != nullptr ? own->Close() : Status::kOk;
  if (IsOk(status)) status = TryExclusiveOpen(post_office, spec);
  if (own != nullptr) KO_RETURN_IF_ERROR(ReopenStoreFile(*own, OpenPurpose::kUsual));
  if (status == Status::kSharingViolation) return true;
  KO_RETURN_IF_ERROR(status);
  return false;
}

}  // namespace

Status ShutdownPostOffice(PostOffice& post_office, uint16_t delay_minutes) {
  KO_RETURN_IF_ERROR(CheckShutdownRight(post_office));
  if (delay_minutes > kMaxShutdownDelay) return Status::kDelayTooLong;
  return WriteShutdownMarker(post_office.store().directory(), delay_minutes);
}

Status StartupPostOffice(PostOffice& post_office) {
  KO_RETURN_IF_ERROR(CheckShutdownRight(post_office));
  return RemoveShutdownMarker(post_office.store().directory());
}

Result<bool> IsPostOfficeShutdownComplete(PostOffice& post_office) {
  KO_RETURN_IF_ERROR(CheckShutdownRight(post_office));
  for (const StoreFileId id : {kDictionaryFile, kDirectoryFile, kMessageIndexFile}) {
    KO_ASSIGN_OR_RETURN(const bool held, IsHeldElsewhere(post_office, id));
    if (held) return false;
  }
  return true;
}

Status TryExclusiveOpen(const PostOffice& post_office, FileSpec file) {
  const PostOfficeHandle& store = post_office.store();
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(store));
  KO_ASSIGN_OR_RETURN(IoHandle io,
                      IoOpenFile(BuildStoreFileName(store.directory(), file), kOpenExclusiveRead));
  return IoCloseFile(io);
}

}  // namespace ko

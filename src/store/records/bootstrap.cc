/*
 * Makes a store file in two stages. The first works on the bare file: it creates it under a key,
 * writes the header page and closes it. The second attaches it as a store file and commits its
 * first indexes as one change.
 */
#include "store/records/bootstrap.h"

#include "store/indexes/index_maintenance.h"
#include "store/io/file_spec.h"
#include "store/io/open_store_files.h"
#include "store/pages/file_keys.h"
#include "store/pages/header_page.h"
#include "store/post_office_handle.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

Status WriteFirstPages(const PostOfficeHandle& post_office, FileSpec spec) {
  KO_ASSIGN_OR_RETURN(IoHandle io,
                      CreateKeyedFile(BuildStoreFileName(post_office.directory(), spec)));
  if (!spec.id.is_message_text()) {
    // The header page needs the key that the file was just given, so the key is read back from the
    // file.
    KO_ASSIGN_OR_RETURN(const CipherState key, ReadFileKey(io));
    KO_RETURN_IF_ERROR(CreateHeaderPage(io, key));
  }
  return IoCloseFile(io);
}

}  // namespace

Status BootstrapStoreFile(PostOfficeHandle& post_office, StoreFileId file) {
  KO_RETURN_IF_ERROR(WriteFirstPages(post_office, {file}));
  if (file.is_message_text()) return Status::kOk;

  // The ordinary open would read the definitions, which are not there yet.
  KO_ASSIGN_OR_RETURN(StoreFile* const opened, AttachStoreFile(post_office, {file}));
  AttachedFile attached(*opened);
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, file));
  KO_RETURN_IF_ERROR(CreateFirstIndexes(*attached));
  KO_RETURN_IF_ERROR(change.Commit());
  return attached.Detach();
}

}  // namespace ko

/*
 * Manages the copies of public entries that users keep in their mailboxes. A kPrivateCopy link in
 * the directory runs from the owner to the public entry, and ChangePrivateCopies follows these
 * links back to reach each owner's copy once a change is committed. Within a mailbox, the copy is
 * found by the id of its original. Creation writes the link before the copy and deletion removes
 * it after, so a copy should not be left without its link.
 */
#include "directory/entries/private_copies.h"

#include <string>

#include "core/lists/entry_lookup.h"
#include "core/session/session.h"
#include "directory/entries/entry_creation.h"
#include "directory/entries/entry_deletion.h"
#include "directory/links/link_changes.h"
#include "store/records/containers.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

ApiResult<FieldList> FieldsOfCopy(const RecordCursor& original) {
  // This id is what FirstRecordWithKey later finds the copy by. Texts that the original lacks are
  // left out of the copy, not stored empty.
  FieldList fields = {{FieldTag::kPublicEntry, original.id()}};
  for (const FieldTag tag : {FieldTag::kComments, FieldTag::kWideName, FieldTag::kWideAlternateName,
                             FieldTag::kWideComments}) {
    KO_ASSIGN_OR_RETURN(const auto text, IfPresent(original.Data(tag)));
    if (text) fields.push_back({tag, *text});
  }
  return fields;
}

ApiResult<RecordId> WriteCopy(DirectoryChange& mailbox, const DirectoryRecord& original) {
  // A copy may have been left with an earlier name of its original.
  KO_ASSIGN_OR_RETURN(const RecordId earlier,
                      FirstRecordWithKey(mailbox.store(), mailbox.file(), original.id()));
  if (earlier != 0) return ApiError::kDuplicate;
  KO_ASSIGN_OR_RETURN(const std::string name, original.record.Text(FieldTag::kName));
  KO_ASSIGN_OR_RETURN(FieldList fields, FieldsOfCopy(original.record));
  return AddDirectoryRecord(
      mailbox, {.kind = original.kind, .name = name, .more_fields = std::move(fields)});
}

// Runs after the commit of the public change, so it reads the owner afresh. An owner without a
// mailbox, or with a link but no copy, is passed over as a success.
ApiError ChangeCopyOfOwner(Session& session, RecordId owner, RecordId original,
                           const PrivateCopySteps& steps) {
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry,
                      DirectoryRecord::Read(store, {kDirectoryFile, owner}));
  // The same change may have deleted the owner.
  if (entry.record.is_deleted() || entry.mailbox.is_null()) return ApiError::kOk;

  // Keeps the mailbox open around the whole change. The explicit Close at the end lets its failure
  // be answered.
  KO_ASSIGN_OR_RETURN(auto file, StoreFileReference::Open(store, entry.mailbox));
  KO_RETURN_IF_ERROR(
      ChangeDirectory(session, entry.mailbox, [&](DirectoryChange& mailbox) -> ApiError {
        KO_ASSIGN_OR_RETURN(const RecordId copy,
                            FirstRecordWithKey(store, entry.mailbox, original));
        return copy != 0 ? steps(mailbox, copy) : ApiError::kOk;
      }));
  return MapStatusToApiError(file.Close());
}

}  // namespace

ApiResult<RecordId> CopyDirectoryEntry(Session& session, StoreFileId mailbox, RecordId public_entry,
                                       RecordId owner) {
  KO_ASSIGN_OR_RETURN(DirectoryChange directory, DirectoryChange::Begin(session));
  const Link link = {LinkKind::kPrivateCopy, owner, public_entry};
  // Asked before AddLink, since afterwards an older link could not be told from the one added
  // here.
  KO_ASSIGN_OR_RETURN(const auto earlier_link, FindLink(directory.store(), kDirectoryFile, link));
  KO_RETURN_IF_ERROR(AddLink(directory, link));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord original, directory.OpenEntry(public_entry));

  KO_ASSIGN_OR_RETURN(DirectoryChange own, DirectoryChange::Begin(session, mailbox));
  KO_ASSIGN_OR_RETURN(const RecordId copy, WriteCopy(own, original));
  // The link goes to disk first: one without a copy does no harm, but no change would ever reach a
  // copy without a link.
  KO_RETURN_IF_ERROR(FlushStoreFile(directory.store(), kDirectoryFile));
  const ApiError written = own.Commit();
  // Takes back only a link that this call added, as an older one may belong to an existing copy. A
  // failure to do so is ignored because a link without a copy is harmless.
  if (!IsOk(written) && !earlier_link) IgnoreFailure(RemoveLinkIfPresent(directory, link));
  // Both arguments are evaluated, so the directory is committed even when the copy failed, which
  // also commits the removal of the link. The mailbox's failure is the one answered first.
  KO_RETURN_IF_ERROR(FirstFailure(written, directory.Commit()));
  return copy;
}

ApiResult<RecordId> EnsurePrivateCopy(Session& session, RecordId public_entry) {
  const StoreFileId mailbox = session.MailboxFileId();
  // The mailbox is refreshed before the look, so that a copy already written by another session is
  // found and not made again.
  KO_RETURN_IF_ERROR(RefreshOpenStoreFile(session.GetPostOfficeHandle(), mailbox));
  KO_ASSIGN_OR_RETURN(const RecordId copy,
                      FirstRecordWithKey(session.GetPostOfficeHandle(), mailbox, public_entry));
  if (copy != 0) return copy;
  return CopyDirectoryEntry(session, mailbox, public_entry, session.UserEntryId());
}

ApiError DeletePrivateEntry(Session& session, RecordReference entry) {
  KO_ASSIGN_OR_RETURN(DirectoryChange mailbox, DirectoryChange::Begin(session, entry.file));
  // Read before the deletion, because public_entry is still needed once the record is gone.
  KO_ASSIGN_OR_RETURN(const DirectoryRecord deleted, mailbox.OpenEntry(entry.id));
  KO_RETURN_IF_ERROR(DeleteLinkedRecords(mailbox, entry.id));
  KO_RETURN_IF_ERROR(mailbox.Commit());
  if (deleted.public_entry == 0) return ApiError::kOk;
  // Only a copy has a link to remove, and that happens in a second change, after the mailbox is
  // committed. Should it fail, the link left over leads to no copy and ChangeCopyOfOwner skips it.
  return ChangeDirectory(session, kDirectoryFile, [&](DirectoryChange& directory) {
    return RemoveLinkIfPresent(
        directory, {LinkKind::kPrivateCopy, session.UserEntryId(), deleted.public_entry});
  });
}

ApiError ChangePrivateCopies(DirectoryChange& change, RecordId entry,
                             const PrivateCopySteps& steps) {
  // Only public entries have copies. This also lets RenameEntry and SetEntryText serve private
  // directories, where nothing is queued.
  if (!change.is_public()) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const auto links,
                      LinksTo(change.store(), {kDirectoryFile, entry}, LinkKind::kPrivateCopy));
  for (const LinkRecord& link : links) {
    // Three links give three steps, one for each owner. Each holds its own copy of `steps`, as the
    // caller's reference need not last until the commit, while the session must.
    change.AfterCommit([&session = change.session(), owner = link.source, entry, steps] {
      return ChangeCopyOfOwner(session, owner, entry, steps);
    });
  }
  return ApiError::kOk;
}

}  // namespace ko

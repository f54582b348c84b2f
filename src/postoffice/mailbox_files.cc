#include "postoffice/mailbox_files.h"

#include <string>

#include "postoffice/folder_flags.h"
#include "postoffice/post_office.h"
#include "postoffice/settings.h"
#include "store/current_time.h"
#include "store/indexes/index_search.h"
#include "store/io/io_copy.h"
#include "store/io/io_paths.h"
#include "store/pages/file_keys.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "store/records/store_change.h"
#include "store/records/store_file_reference.h"
#include "store/unique_id.h"

namespace ko {
namespace {

// The counter falls behind the files when a change of the directory is abandoned, or the directory
// is restored from a backup.
Result<StoreFileId> NextUnusedMailbox(std::string_view directory, uint32_t last) {
  for (uint32_t value = last != 0 ? last : kMailboxBeforeFirst.value();;) {
    const StoreFileId next(++value);
    if (!next.is_user_mailbox() || next.is_temporary()) return Status::kRecordUnusable;
    KO_ASSIGN_OR_RETURN(const bool exists, StoreFileExists(directory, next));
    if (!exists) return next;
  }
}

Result<StoreFileId> TakeMailboxNumber(PostOfficeHandle& store) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kDirectoryFile));
  KO_ASSIGN_OR_RETURN(auto record, OpenRecord(store, kPostOfficeRecord));
  KO_ASSIGN_OR_RETURN(const uint32_t last, record.Number(FieldTag::kLastMailbox));
  KO_ASSIGN_OR_RETURN(const StoreFileId mailbox, NextUnusedMailbox(store.directory(), last));
  KO_RETURN_IF_ERROR(record.Set(FieldTag::kLastMailbox, mailbox));
  KO_RETURN_IF_ERROR(record.Commit());
  KO_RETURN_IF_ERROR(change.Commit());
  return mailbox;
}

Status CopyMailboxTemplate(const PostOfficeHandle& store, IoHandle target) {
  KO_ASSIGN_OR_RETURN(const CipherState target_key,
                      RekeyStoreFile(target, *store.GetPostOfficeKey()));
  KO_ASSIGN_OR_RETURN(
      IoHandle source,
      IoOpenFile(BuildStoreFileName(store.directory(), {kMailboxTemplateFile}), kOpenSharedRead));
  KO_ASSIGN_OR_RETURN(const CipherState source_key, ReadFileKey(source));
  KO_RETURN_IF_ERROR(
      IoCopyFile(target, source, {.target_key = &target_key, .source_key = &source_key}));
  return IoCloseFile(target);
}

// Unlike Set, this adds nothing: a template that lacks the field is not a template.
Status RewriteField(PostOfficeHandle& store, RecordReference record, FieldTag tag, uint32_t value) {
  return SetFieldsAndCommit(store, record, {{tag, value}});
}

Status WriteCreationFacts(PostOfficeHandle& store, StoreFileId mailbox) {
  const Db6Time now = CurrentDateAndTime();
  const RecordReference header{mailbox, kHeaderRecord};
  // Mailboxes have always kept these two in each other's fields.
  KO_RETURN_IF_ERROR(RewriteField(store, header, FieldTag::kFileCreationDate, now.time));
  KO_RETURN_IF_ERROR(RewriteField(store, header, FieldTag::kFileCreationTime, now.date));
  KO_ASSIGN_OR_RETURN(const uint32_t unique_id, GetStoreFileUniqueId(store, kDirectoryFile));
  return RewriteField(store, {mailbox, kFileRecord}, FieldTag::kUniqueId, unique_id);
}

Status FillNewMailbox(PostOfficeHandle& store, StoreFileId mailbox, IoHandle file) {
  KO_RETURN_IF_ERROR(CopyMailboxTemplate(store, std::move(file)));
  KO_RETURN_IF_ERROR(OpenStoreFileForAdmin(store, mailbox));
  const Status written = WriteCreationFacts(store, mailbox);
  return FirstFailure(written, IsOk(written) ? CloseStoreFileForAdmin(store, mailbox)
                                             : CloseOpenStoreFile(store, mailbox));
}

Status StampMailbox(PostOfficeHandle& store, EntryKind kind, StoreFileId mailbox, RecordId owner) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, mailbox));
  KO_ASSIGN_OR_RETURN(const auto origin, OpenRecord(store, {kMessageIndexFile, kFileRecord}));
  KO_ASSIGN_OR_RETURN(const uint32_t unique_id, origin.Number(FieldTag::kUniqueId));
  KO_ASSIGN_OR_RETURN(const uint32_t second_id, origin.Number(FieldTag::kSecondUniqueId));
  KO_RETURN_IF_ERROR(SetFieldsAndCommit(store, {mailbox, kFileRecord},
                                        {{FieldTag::kHolder, owner},
                                         {FieldTag::kUniqueId, unique_id},
                                         {FieldTag::kSecondUniqueId, second_id}}));

  KO_ASSIGN_OR_RETURN(const auto folders, CollectRecords(store, {mailbox, kFoldersByParent},
                                                         KeyStartsWith({kRootFolder})));
  for (const RecordReference folder : folders) {
    KO_RETURN_IF_ERROR(
        SetFieldsAndCommit(store, folder,
                           {{FieldTag::kMessageUniqueId, MakeUniqueId(mailbox.value(), folder.id)},
                            {FieldTag::kUniqueId, unique_id}}));
  }
  if (kind == EntryKind::kBoard) {
    KO_ASSIGN_OR_RETURN(auto inbox, OpenRecord(store, {mailbox, kInboxFolder}));
    KO_RETURN_IF_ERROR(inbox.ChangeFlags(kMirroredFolderFlag, FlagChange::kSet));
    KO_RETURN_IF_ERROR(inbox.Commit());
  }
  return change.Commit();
}

}  // namespace

Result<StoreFileId> CreateMailboxFile(PostOffice& post_office) {
  PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(const StoreFileId mailbox, TakeMailboxNumber(store));
  const std::string path = BuildStoreFileName(store.directory(), {mailbox});
  KO_ASSIGN_OR_RETURN(IoHandle file,
                      IoCreateFile(path, kOpenExclusiveReadWrite, {.if_exists = IfExists::kFail}));
  if (const Status filled = FillNewMailbox(store, mailbox, std::move(file)); !IsOk(filled)) {
    IgnoreFailure(IoRemoveFile(path));  // a leftover only costs its number
    return filled;
  }
  return mailbox;
}

Status InitializeMailboxFile(PostOffice& post_office, EntryKind kind, StoreFileId mailbox,
                             RecordId owner) {
  KO_ASSIGN_OR_RETURN(auto file, StoreFileReference::Open(post_office.store(), mailbox));
  KO_RETURN_IF_ERROR(StampMailbox(post_office.store(), kind, mailbox, owner));
  return file.Close();
}

Status CreateLinkedMailbox(PostOffice& post_office, EntryKind kind, RecordId owner,
                           StoreFileId& mailbox) {
  KO_ASSIGN_OR_RETURN(mailbox, CreateMailboxFile(post_office));
  KO_RETURN_IF_ERROR(InitializeMailboxFile(post_office, kind, mailbox, owner));

  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office.store(), kDirectoryFile));
  KO_ASSIGN_OR_RETURN(auto entry, OpenRecord(post_office.store(), {kDirectoryFile, owner}));
  KO_RETURN_IF_ERROR(entry.Set(FieldTag::kMailbox, mailbox));
  KO_RETURN_IF_ERROR(entry.Commit());
  return change.Commit();
}

Status RemoveStoreFiles(PostOffice& post_office, StoreFileId file) {
  PostOfficeHandle& store = post_office.store();
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(store));
  if (const Status closed = CloseStoreFile(store, file); closed != Status::kFileNotOpen) {
    KO_RETURN_IF_ERROR(closed);
  }
  for (uint8_t generation = 0; generation < GenerationCount(file); ++generation) {
    const Status removed = IoRemoveFile(BuildStoreFileName(store.directory(), {file, generation}));
    if (removed != Status::kFileNotFound) KO_RETURN_IF_ERROR(removed);
  }
  return Status::kOk;
}

Result<bool> StoreFileExists(std::string_view directory, StoreFileId file) {
  for (uint8_t generation = 0; generation < GenerationCount(file); ++generation) {
    KO_ASSIGN_OR_RETURN(const bool exists,
                        IoFileExists(BuildStoreFileName(directory, {file, generation})));
    if (exists) return true;
  }
  return false;
}

}  // namespace ko

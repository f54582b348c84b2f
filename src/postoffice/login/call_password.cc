#include "postoffice/login/call_password.h"

#include <optional>

#include "postoffice/entry_kinds.h"
#include "postoffice/login/passwords.h"
#include "postoffice/post_office.h"
#include "postoffice/settings.h"
#include "store/indexes/index_search.h"
#include "store/records/record_calls.h"
#include "store/records/store_change.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

Result<std::optional<RecordReference>> FindCallerCopy(PostOfficeHandle& store, StoreFileId mailbox,
                                                      RecordId caller) {
  return FindFirstRecord(store, {mailbox, kEntriesByPublicEntry}, KeyStartsWith({caller}));
}

Result<RecordCursor> CreateCallerCopy(const RecordCursor& caller, StoreFileId mailbox,
                                      const PasswordBlock& block) {
  KO_ASSIGN_OR_RETURN(const Bytes name, caller.Data(FieldTag::kName));
  return CreateRecord(caller.post_office(), mailbox, RecordType::kDirectoryEntry,
                      {{FieldTag::kPassword, ByteView(block)},
                       {FieldTag::kName, name},
                       {FieldTag::kEntryKind, EntryKind::kPostOffice},
                       {FieldTag::kPublicEntry, caller.id()}});
}

// Answers whether the copy is a new one.
Result<bool> WriteCallerCopy(const RecordCursor& caller, StoreFileId mailbox,
                             const PasswordBlock& block) {
  PostOfficeHandle& store = caller.post_office();
  KO_ASSIGN_OR_RETURN(const auto file, StoreFileReference::Open(store, mailbox));
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, mailbox));
  KO_ASSIGN_OR_RETURN(const auto existing, FindCallerCopy(store, mailbox, caller.id()));
  KO_ASSIGN_OR_RETURN(auto copy, existing ? OpenRecord(store, *existing)
                                          : CreateCallerCopy(caller, mailbox, block));
  if (existing) KO_RETURN_IF_ERROR(copy.Set(FieldTag::kPassword, ByteView(block)));
  KO_RETURN_IF_ERROR(copy.Commit());
  KO_RETURN_IF_ERROR(change.Commit());
  return !existing;
}

// Through this link a renaming or deletion of the caller reaches the copy.
Status LinkCallerCopy(const RecordCursor& administrator, const RecordCursor& caller) {
  PostOfficeHandle& store = caller.post_office();
  KO_ASSIGN_OR_RETURN(const Bytes source_name, administrator.Data(FieldTag::kName));
  KO_ASSIGN_OR_RETURN(const Bytes target_name, caller.Data(FieldTag::kName));
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kDirectoryFile));
  KO_ASSIGN_OR_RETURN(auto link, CreateRecord(store, kDirectoryFile, RecordType::kLink,
                                              {{FieldTag::kTarget, caller.id()},
                                               {FieldTag::kParent, administrator.id()},
                                               {FieldTag::kLinkKind, LinkKind::kPrivateCopy},
                                               {FieldTag::kTargetKind, EntryKind::kPostOffice},
                                               {FieldTag::kSourceKind, EntryKind::kPostOffice},
                                               {FieldTag::kTargetName, target_name},
                                               {FieldTag::kSourceName, source_name}}));
  KO_RETURN_IF_ERROR(link.Commit());
  return change.Commit();
}

}  // namespace

Status StoreCallPassword(PostOffice& post_office, StoreFileId mailbox, const PasswordBlock& block) {
  PostOfficeHandle& store = post_office.store();
  // Others may have changed the directory since this handle last read it.
  KO_ASSIGN_OR_RETURN(const auto directory,
                      StoreFileReference::OpenUpToDate(store, kDirectoryFile));
  KO_ASSIGN_OR_RETURN(const RecordId owner,
                      GetRecordValue(store, {mailbox, kFileRecord}, FieldTag::kHolder));
  KO_ASSIGN_OR_RETURN(const auto caller, OpenRecord(store, {kDirectoryFile, owner}));
  KO_ASSIGN_OR_RETURN(const uint32_t kind, caller.Number(FieldTag::kEntryKind));
  KO_ASSIGN_OR_RETURN(const RecordId own_entry, GetOwnEntry(post_office));
  if (EntryKind{kind} != EntryKind::kPostOffice || owner == own_entry) return Status::kOk;

  KO_ASSIGN_OR_RETURN(const auto administrator, OpenRecord(store, {kDirectoryFile, own_entry}));
  KO_ASSIGN_OR_RETURN(const uint32_t own_mailbox, administrator.Number(FieldTag::kMailbox));
  KO_ASSIGN_OR_RETURN(const bool is_new, WriteCallerCopy(caller, StoreFileId(own_mailbox), block));
  return is_new ? LinkCallerCopy(administrator, caller) : Status::kOk;
}

Result<std::string> ReadCallPassword(PostOffice& post_office, StoreFileId administrator_mailbox,
                                     RecordId caller) {
  PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(const auto found, FindCallerCopy(store, administrator_mailbox, caller));
  if (!found) return Status::kKeyNotFound;
  KO_ASSIGN_OR_RETURN(const auto copy, OpenRecord(store, *found));
  return ReadPasswordField(copy, FieldTag::kPassword);
}

}  // namespace ko

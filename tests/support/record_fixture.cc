/*
 * Prepares store files, handles, mailboxes and records for tests that work beneath the level of a
 * whole post office. The constructor of RecordDirectory bootstraps the files and defines the index
 * of field definitions through a handle of its own, which it closes; OpenHandle then gives tests a
 * handle on the finished files. The free functions work on such a handle, and each step that fails
 * throws through RequireStep.
 */
#include "support/record_fixture.h"

#include "store/indexes/index_maintenance.h"
#include "store/io/io_copy.h"
#include "store/pages/file_keys.h"
#include "store/pages/key_page.h"
#include "store/records/bootstrap.h"
#include "store/records/containers.h"
#include "store/records/mailbox_password.h"

namespace ko::test {
namespace {

// Changes the key block with the scrambled password and sets the flag on the same page, so that
// both reach the file in one write.
void ProtectMailbox(PostOfficeHandle& post_office, StoreFileId id, std::string_view password) {
  const AttachedFile mailbox(*RequireStep(OpenMailboxStoreFile(post_office, {id})));
  KeyPage page = RequireStep(ReadKeyPage(*mailbox));
  page.set_key_block(
      TogglePasswordProtection(page.key_block(), RequireStep(ScrambleName(post_office, password))));
  page.set_preamble({.flags = KeyPagePreamble::kPasswordProtected});
  RequireStep(WriteKeyPage(*mailbox, page));
}

}  // namespace

RecordDirectory::RecordDirectory() {
  PostOfficeHandle& bare = NewHandle();
  for (const StoreFileId file : {kDictionaryFile, kDirectoryFile, kMailboxTemplateFile,
                                 kMessageIndexFile, kMessageTextFile}) {
    RequireStep(BootstrapStoreFile(bare, file));
  }
  // The index definition below goes into the dictionary, which therefore has to be bootstrapped
  // and open by now.
  RequireStep(OpenStoreFile(bare, kDictionaryFile));
  // Orders the field definitions by kPartTag, the field in which DefineField stores the tag.
  RequireStep(CreateKeyDefinition(bare, {kDictionaryFile, kFieldDefinitionsIndex},
                                  {.name = "Fields",
                                   .flags = kIndexDefinitionFlag | kSystemIndexFlag,
                                   .record_types = {RecordType::kFieldDefinition},
                                   .parts = {KeyPartDescription::Number(FieldTag::kPartTag)}}));
  CloseHandle(bare);
}

PostOfficeHandle& RecordDirectory::OpenHandle(PostOfficeOpenBlock block) {
  // Set whatever the caller asks for; the block is a copy, so the caller's own stays as it was.
  block.flags.full_open = true;
  PostOfficeHandle& post_office = NewHandle(block);
  RequireStep(OpenStoreFile(post_office, kDirectoryFile));
  RequireStep(OpenStoreFile(post_office, kMessageIndexFile));
  return post_office;
}

StoreFileId CreateMailbox(PostOfficeHandle& post_office, uint32_t number,
                          std::string_view password) {
  const StoreFileId id = StoreFileId::Mailbox(number);
  const std::string& directory = post_office.directory();
  IoHandle source = RequireStep(
      IoOpenFile(BuildStoreFileName(directory, {kMailboxTemplateFile}), kOpenSharedRead));
  IoHandle copy =
      RequireStep(IoCreateFile(BuildStoreFileName(directory, {id}), kOpenExclusiveReadWrite));
  const CipherState source_key = RequireStep(ReadFileKey(source));
  // The copy gets a key of its own before any content is copied. IoCopyFile needs both keys, the
  // template's to read and the new one to write.
  const CipherState key = RequireStep(RekeyStoreFile(copy, *post_office.GetPostOfficeKey()));
  RequireStep(IoCopyFile(copy, source, {.target_key = &key, .source_key = &source_key}));
  // The copy was opened for exclusive use, so it must be closed before ProtectMailbox opens the
  // mailbox again.
  RequireStep(IoCloseFile(copy));
  if (!password.empty()) ProtectMailbox(post_office, id, password);
  return id;
}

RecordReference AddRecord(PostOfficeHandle& post_office, StoreFileId file, RecordType type,
                          const FieldList& fields, NewRecordOptions options) {
  StoreChange change = RequireStep(StoreChange::Begin(post_office, file));
  RecordCursor record = RequireStep(CreateRecord(post_office, file, type, fields, options));
  RequireStep(record.Commit());
  RequireStep(change.Commit());
  // Names the record by file and id, so it remains of use after the cursor is gone.
  return record.reference();
}

void DefineField(PostOfficeHandle& post_office, FieldTag tag, AttributeDefinition definition) {
  // OpenHandle does not open the dictionary, so it is held open here while the record is added.
  const auto dictionary = RequireStep(StoreFileReference::Open(post_office, kDictionaryFile));
  AddRecord(post_office, dictionary.id(), RecordType::kFieldDefinition,
            {{FieldTag::kPartTag, tag}, {FieldTag::kPartKind, definition.kind}},
            {.user_flags = definition.flags});
}

}  // namespace ko::test

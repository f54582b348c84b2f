/*
 * Creates post offices for tests, fills them with entries and runs the store checker over them.
 * The helpers that write open the post office by its path and let go of it before they return, so
 * that only the path and the own entry carry over from call to call. A mailbox owner takes two
 * steps, first the directory entry and then a mailbox linked to its id. Failed steps throw through
 * RequireStep, except in TryOpen, which hands the error to the caller.
 */
#include "support/post_office_fixture.h"

#include <utility>

#include "postoffice/creation/creation.h"
#include "postoffice/login/passwords.h"
#include "postoffice/login/user_names.h"
#include "postoffice/mailbox_files.h"
#include "postoffice/settings.h"
#include "postoffice/versions/version_table.h"
#include "store/post_office_handle.h"
#include "store/records/record_calls.h"
#include "store/records/store_change.h"
#include "store/records/store_file_reference.h"
#include "support/require_step.h"
#include "support/store_checker.h"

namespace ko::test {
namespace {

// Puts the normalized name and the kind in front of the caller's fields. The record is committed
// first and then the change around it.
RecordId WriteTestEntry(PostOfficeHandle& store, EntryKind kind, std::string_view name,
                        FieldList fields) {
  fields.insert(fields.begin(),
                {{FieldTag::kName, NormalizeUserName(name)}, {FieldTag::kEntryKind, kind}});
  StoreChange change = RequireStep(StoreChange::Begin(store, kDirectoryFile));
  RecordCursor entry =
      RequireStep(CreateRecord(store, kDirectoryFile, RecordType::kDirectoryEntry, fields));
  RequireStep(entry.Commit());
  RequireStep(change.Commit());
  return entry.id();
}

}  // namespace

std::unique_ptr<PostOffice> OpenQuietly(const std::string& directory) {
  const OpenOptions options{.application_name = "fixture",
                            .flags = {.ignore_shutdown = true,
                                      .skip_external_program = true,
                                      .skip_share_test = true,
                                      .skip_version_check = true}};
  // Packs the version without asking CheckClientVersion, as TryOpen does, so that this check can't
  // stand in the way of a fixture.
  return RequireStep(OpenPostOffice(directory, options, RequireStep(PackVersion(kTestClient))));
}

std::string TemplateDirectory() { return KO_TEMPLATE_DIR; }

PostOfficeSetup TestSetup() {
  return {.code_page = kCodePageOemUs,
          .language = "en",
          .password = std::string(kAdministratorPassword)};
}

TestPostOffice::TestPostOffice(std::string_view name, const PostOfficeSetup& setup) {
  RequireStep(CreatePostOffice(TemplateDirectory(), path(), name, setup));
  // Opened just to look up the own entry and its mailbox, and closed again when the constructor
  // ends.
  const auto post_office = OpenQuietly(path());
  own_entry_ = {RequireStep(GetOwnEntry(*post_office)),
                StoreFileId(RequireStep(GetPostOfficeSetting(*post_office, FieldTag::kMailbox)))};
}

Result<std::unique_ptr<PostOffice>> TestPostOffice::TryOpen(const OpenOptions& options) const {
  KO_ASSIGN_OR_RETURN(const PackedVersion client, CheckClientVersion(path(), kTestClient));
  return OpenPostOffice(path(), options, client);
}

std::unique_ptr<PostOffice> TestPostOffice::Open(const OpenOptions& options) const {
  return RequireStep(TryOpen(options));
}

TestEntry TestPostOffice::AddUser(std::string_view name, std::string_view password) const {
  // The location ties the user to the post office's own entry.
  return AddMailboxOwner(EntryKind::kUser, name, password, {{FieldTag::kLocation, own_entry_.id}});
}

TestEntry TestPostOffice::AddMailboxOwner(EntryKind kind, std::string_view name,
                                          std::string_view password,
                                          const FieldList& fields) const {
  const auto post_office = OpenQuietly(path());
  FieldList all_fields = fields;
  all_fields.push_back({FieldTag::kMailboxGeneration, 0U});
  // The entry has to be written first, as the mailbox is linked to its id. The mailbox number is
  // still empty here and is filled in by CreateLinkedMailbox.
  TestEntry entry{WriteTestEntry(post_office->store(), kind, name, all_fields), {}};
  RequireStep(CreateLinkedMailbox(*post_office, kind, entry.id, entry.mailbox));
  if (!password.empty()) {
    // Not used by name: it keeps the mailbox file open while the password is set.
    const auto file = RequireStep(StoreFileReference::Open(post_office->store(), entry.mailbox));
    RequireStep(SetPassword(*post_office, entry.mailbox, Password::Typed(password), {}));
  }
  return entry;
}

RecordId TestPostOffice::AddEntry(EntryKind kind, std::string_view name,
                                  const FieldList& fields) const {
  // The temporary post office lives until the end of the full expression, so the store stays valid
  // throughout the call.
  return WriteTestEntry(OpenQuietly(path())->store(), kind, name, fields);
}

void TestPostOffice::SetField(RecordReference record, FieldTag tag, const FieldData& data) const {
  const auto post_office = OpenQuietly(path());
  PostOfficeHandle& store = post_office->store();
  // Holds the file open for the change, as the record may lie in a mailbox.
  const auto file = RequireStep(StoreFileReference::Open(store, record.file));
  StoreChange change = RequireStep(StoreChange::Begin(store, record.file));
  RequireStep(SetRecordData(store, record, tag, data));
  RequireStep(CommitRecord(store, record));
  RequireStep(change.Commit());
}

void TestPostOffice::SetSetting(FieldTag tag, uint32_t value) const {
  SetField({kDirectoryFile, own_entry_.id}, tag, value);
}

std::vector<std::string> TestPostOffice::Check() const { return CheckPostOffice(path()); }

std::vector<std::string> CheckPostOffice(const std::string& directory) {
  std::vector files{kDictionaryFile, kDirectoryFile, kMailboxTemplateFile, kMessageIndexFile};
  // Mailboxes are found by their files and not through the directory, so one that no entry names
  // is checked too.
  for (const std::string& name : ListDirectory(directory)) {
    if (!name.starts_with("u0")) continue;
    // Drops the "u" and reads the rest as hexadecimal up to the first character that is no such
    // digit: "u01f" gives 31.
    const auto number = static_cast<uint32_t>(std::stoul(name.substr(1), nullptr, 16));
    files.push_back(StoreFileId::Mailbox(number));
  }

  const auto post_office = OpenQuietly(directory);
  std::vector<std::string> faults;
  for (const StoreFileId file : files) {
    for (const std::string& fault : CheckStoreFile(post_office->store(), file)) {
      faults.push_back(BuildStoreFileName(directory, {file}) + ": " + fault);
    }
  }
  return faults;
}

void PostOfficeTest::TearDown() {
  // Comes first, because the final check reads through the same file system and would run into
  // faults that the test has left set.
  faults_.Reset();
  if (final_check_) {
    EXPECT_THAT(office_.Check(), testing::IsEmpty());
  }
}

}  // namespace ko::test

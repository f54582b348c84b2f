// The operations on entries beneath the lists, where a test can give them any argument and see the
// records. Each test ends with the directory's checker.
#pragma once

#include <string>
#include <string_view>

#include "core/lists/entry_lookup.h"
#include "directory/entries/entry_creation.h"
#include "directory/entries/entry_deletion.h"
#include "directory/entries/private_copies.h"
#include "directory/links/link_changes.h"
#include "postoffice/settings.h"
#include "store/io/file_spec.h"
#include "store/records/record_calls.h"
#include "store/records/store_file_reference.h"
#include "support/directory_checker.h"
#include "support/require_step.h"
#include "support/session_fixture.h"

namespace ko::test {

using namespace std::string_view_literals;  // NOLINT(google-build-using-namespace): "Doe\0Jane"sv

class EntryTest : public SessionTest {
 protected:
  void TearDown() override {
    // Order matters: faults end first so that nothing below meets them, and the session is closed
    // before the checker reads the files.
    faults_.Reset();
    session_.reset();
    if (check_directory_) {
      EXPECT_THAT(CheckDirectory(office_.path(), leftovers_), testing::IsEmpty());
    }
    SessionTest::TearDown();
  }

  // After a failure that has poisoned the session, or to read what is on disk.
  void Reopen() {
    // A plain assignment would open the new session while the old one still existed.
    session_.reset();
    session_ = Open();
  }

  PostOfficeHandle& store() const { return session_->GetPostOfficeHandle(); }
  RecordId own() const { return office_.own_entry().id; }

  // One operation as a change of its own: `Run(RenameEntry, ann, "Lee")`.
  template <typename Operation, typename... Arguments>
  ApiError RunIn(StoreFileId file, Operation operation, const Arguments&... arguments) {
    // The reference is declared outside the change and so keeps the file open until the change has
    // ended. If the file cannot be opened, that error is returned and the operation never runs.
    KO_ASSIGN_OR_RETURN(const auto opened, StoreFileReference::Open(store(), file));
    return ChangeDirectory(*session_, file, [&](DirectoryChange& change) {
      // Only the status is kept, so operations that return a value, such as AddDirectoryEntry, can
      // be run here too.
      return StatusOf(operation(change, arguments...));
    });
  }
  template <typename Operation, typename... Arguments>
  ApiError Run(Operation operation, const Arguments&... arguments) {
    return RunIn(kDirectoryFile, operation, arguments...);
  }

  // Adds to the public directory with the full operation, or to a mailbox file as a bare private
  // record. A failure at any step goes to RequireStep, so a test that expects a refusal uses Run
  // instead.
  RecordId Add(const NewEntry& entry, StoreFileId file = kDirectoryFile) {
    // Declared before the change, hence destroyed after it.
    const auto opened = RequireStep(StoreFileReference::Open(store(), file));
    DirectoryChange change = RequireStep(DirectoryChange::Begin(*session_, file));
    const RecordId id = RequireStep(change.is_public() ? AddDirectoryEntry(change, entry)
                                                       : AddDirectoryRecord(change, entry));
    RequireStep(change.Commit());
    return id;
  }
  RecordId AddPostOffice(std::string_view name, RecordId location = 0) {
    return Add({.kind = EntryKind::kPostOffice, .name = name, .location = location});
  }
  void Tie(LinkKind kind, RecordId source, RecordId target, StoreFileId file = kDirectoryFile) {
    RequireStep(RunIn(file, AddLink, Link{kind, source, target}, LinkDetails()));
  }
  // The copy is written into the owner's mailbox, so the owner must have one. The result is
  // returned for tests that expect a refusal; CopyFor is for those that need the copy.
  ApiResult<RecordId> Copy(RecordId entry, RecordId owner) {
    const auto opened = RequireStep(StoreFileReference::Open(store(), Entry(owner).mailbox));
    return CopyDirectoryEntry(*session_, opened.id(), entry, owner);
  }
  RecordReference CopyFor(RecordId entry, RecordId owner) {
    return {Entry(owner).mailbox, RequireStep(Copy(entry, owner))};
  }

  // Opens the record anew at each call, so a test sees the state after its last change. It looks
  // in the public directory only; for private entries there are Text and Number.
  DirectoryRecord Entry(RecordId id) const {
    return RequireStep(DirectoryRecord::Open(store(), {kDirectoryFile, id}));
  }
  char Letter(RecordId id) const { return EntryKindLetter(Entry(id), own()); }
  bool Exists(RecordId id, StoreFileId file = kDirectoryFile) const {
    const auto opened = RequireStep(StoreFileReference::Open(store(), file));
    // Whatever keeps the record from opening counts as absent, but a file that cannot be opened
    // goes to RequireStep.
    return DirectoryRecord::Open(store(), {file, id}).ok();
  }
  bool IsTied(LinkKind kind, RecordId source, RecordId target) const {
    return RequireStep(FindLink(store(), kDirectoryFile, {kind, source, target})).has_value();
  }
  Result<std::string> Text(RecordReference record, FieldTag tag) const {
    KO_ASSIGN_OR_RETURN(const auto opened, StoreFileReference::Open(store(), record.file));
    return GetRecordText(store(), record, tag);
  }
  Result<uint32_t> Number(RecordReference record, FieldTag tag) const {
    KO_ASSIGN_OR_RETURN(const auto opened, StoreFileReference::Open(store(), record.file));
    return GetRecordValue(store(), record, tag);
  }
  // This is the number stored in the post office's record, not a count of the entries; the checker
  // compares the two.
  uint32_t ActiveUsers() const {
    return RequireStep(Number(kPostOfficeRecord, FieldTag::kActiveUserCount));
  }
  static std::string FileName(StoreFileId file) { return BuildStoreFileName("", {file}); }
  bool HasFile(StoreFileId file) const { return office_.Has(FileName(file)); }

  // Set up before the members of derived classes, which can therefore call Add in their own
  // initialisers.
  std::unique_ptr<Session> session_ = Open();
  // A test allows leftovers when it ends with a mailbox file that no entry owns.
  Leftovers leftovers_ = Leftovers::kAreFaults;
  // Switched off by tests that damage the directory on purpose and leave it so.
  bool check_directory_ = true;
};

}  // namespace ko::test

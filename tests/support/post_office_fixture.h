// A new post office in a temporary directory, for the tests of every layer from here up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "postoffice/creation/post_office_setup.h"
#include "postoffice/entry_kinds.h"
#include "postoffice/post_office.h"
#include "store/records/field.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/status_matchers.h"
#include "support/temp_directory.h"

namespace ko::test {

inline constexpr std::string_view kPostOfficeName = "Central";
inline constexpr std::string_view kAdministratorPassword = "Keeper7";
inline constexpr ClientInfo kTestClient{
    .program = 1, .platform = 103, .major = 8, .revision = 3, .release = 1, .build = 33};

// Where the build has put the template pack and the version table.
std::string TemplateDirectory();

// English, code page 437 and kAdministratorPassword.
PostOfficeSetup TestSetup();

// For the work of a fixture or a checker, which must leave no trace and succeed whatever a test has
// set up.
std::unique_ptr<PostOffice> OpenQuietly(const std::string& directory);

struct TestEntry {
  RecordId id = 0;
  StoreFileId mailbox;
};

// Works on any clock and file system. A step of the set-up that fails throws, which ends the test.
// Nothing stays open between calls, so children may be started and shutdowns complete.
class TestPostOffice : public TempDirectory {
 public:
  explicit TestPostOffice(std::string_view name = kPostOfficeName,
                          const PostOfficeSetup& setup = TestSetup());

  // As kTestClient, with nobody logged in.
  Result<std::unique_ptr<PostOffice>> TryOpen(const OpenOptions& options = {}) const;
  std::unique_ptr<PostOffice> Open(const OpenOptions& options = {}) const;

  // These write straight to the store: they make no links and keep no counts.

  // A local user with a mailbox. "Doe, Jane" is stored in two parts.
  TestEntry AddUser(std::string_view name, std::string_view password = {}) const;
  // Any kind of entry with a mailbox.
  TestEntry AddMailboxOwner(EntryKind kind, std::string_view name, std::string_view password = {},
                            const FieldList& fields = {}) const;
  // An entry without one.
  RecordId AddEntry(EntryKind kind, std::string_view name, const FieldList& fields = {}) const;

  void SetField(RecordReference record, FieldTag tag, const FieldData& data) const;
  // A field of the post office's own entry.
  void SetSetting(FieldTag tag, uint32_t value) const;

  const TestEntry& own_entry() const { return own_entry_; }

  // The faults that the store checker finds in all files, the mailboxes included.
  std::vector<std::string> Check() const;

 private:
  TestEntry own_entry_;
};

// The checker's findings for a post office in any directory.
std::vector<std::string> CheckPostOffice(const std::string& directory);

// A post office on a fake clock and a file system that takes faults. It must pass the checker when
// the test ends.
class PostOfficeTest : public testing::Test {
 protected:
  void TearDown() override;
  // For a test that damages the files on purpose.
  void SkipFinalCheck() { final_check_ = false; }

  FakeClock clock_;
  FaultyFileSystem faults_;
  TestPostOffice office_;

 private:
  bool final_check_ = true;
};

}  // namespace ko::test

/*
 * Sends one mail to eight mailboxes and checks how their files are synced and unlocked, first when
 * the send succeeds and then when one sync fails. A file system layered under the API wraps the
 * mailbox files and notes their calls, together with whether a call ran off the thread that built
 * the layer. The fixture creates the users, derives the names of their mailbox files and then
 * clears the notes, so a test starts from an empty list. The tests compare the notes with locks
 * tried afresh and with what the recipients find in their inboxes.
 */
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "store/io/file_spec.h"
#include "support/api_fixture.h"
#include "support/layered_file_system.h"
#include "support/status_matchers.h"
#include "support/temp_directory.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Notes when each mailbox syncs and unlocks, and on which thread, and can fail the syncs of one
// mailbox. Its files may run beside the caller, as those below do.
class SyncRecordingFileSystem final : public LayeredFileSystem {
 public:
  struct Event {
    std::string file;
    std::string call;
    bool beside;
  };

  void Forget() {
    const std::lock_guard lock(mutex_);
    events_.clear();
  }
  void FailSyncsOf(std::string file) {
    const std::lock_guard lock(mutex_);
    failing_ = std::move(file);
  }
  std::vector<Event> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  class RecordedFile final : public LayeredFile {
   public:
    RecordedFile(SyncRecordingFileSystem& files, std::string name,
                 std::unique_ptr<SystemFile> below)
        : LayeredFile(std::move(below)), files_(files), name_(std::move(name)) {}

    PlatformStatus Sync() override {
      // A sync that is to fail is still noted, but never reaches the file below.
      if (files_.Note(name_, "sync")) return PlatformStatus::kFileFailure;
      return LayeredFile::Sync();
    }
    PlatformStatus Unlock(uint64_t offset, uint64_t length) override {
      // Unlocks of ranges that begin elsewhere pass through unnoted, so the expected list needs
      // one "unlock" per mailbox.
      if (offset == 0) files_.Note(name_, "unlock");
      return LayeredFile::Unlock(offset, length);
    }
    // The file below decides, so that being watched does not change where the calls run.
    bool MayRunBeside() const override { return below().MayRunBeside(); }

   private:
    SyncRecordingFileSystem& files_;
    const std::string name_;
  };

  PlatformResult<std::unique_ptr<SystemFile>> Open(const std::string& path,
                                                   const OpenRequest& request) override {
    // Wrap is given the file without its name, so the name is left here before the base class
    // opens the path.
    opening_ = LastName(path);
    return LayeredFileSystem::Open(path, request);
  }
  // Only mailboxes are watched.
  std::unique_ptr<SystemFile> Wrap(std::unique_ptr<SystemFile> file) override {
    if (!opening_.starts_with('u')) return file;
    return std::make_unique<RecordedFile>(*this, opening_, std::move(file));
  }

  // Answers whether the call is to fail.
  bool Note(const std::string& file, const std::string& call) {
    const std::lock_guard lock(mutex_);
    // Calls arrive from several threads at once, hence the lock. Beside means on a thread other
    // than the one that constructed this object.
    events_.push_back({file, call, std::this_thread::get_id() != caller_});
    return call == "sync" && file == failing_;
  }

  std::string opening_;
  const std::thread::id caller_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::string failing_;
};

class FanOutTest : public testing::Test {
 protected:
  static constexpr int kRecipients = 8;

  FanOutTest() {
    for (int i = 0; i < kRecipients; ++i) {
      recipients_.push_back("Reader " + std::to_string(i));
      office_.AddUser(recipients_.back());
      const ApiSession session = office_.LogIn(recipients_.back());
      const std::string path =
          BuildStoreFileName(office_.path(), {StoreFileId(session.Number(KO_ATTR_MAILBOX)), 0});
      mailboxes_.emplace_back(LastName(path));
    }
    files_.Forget();
  }

  // Whether another open could take the mailbox's lock at once.
  bool IsFree(const std::string& mailbox) const {
    auto file = qFileOpen(JoinPath(office_.path(), mailbox), kOpenSharedReadWrite);
    if (!file.ok()) return false;
    // The lock is given back at once, so that asking leaves the mailbox as it was.
    return IsOk(file->qFileLock(0, kPageSize)) && IsOk(file->qFileUnlock(0, kPageSize));
  }

  static constexpr uint32_t kPageSize = 512;
  // Built before office_ and destroyed after it, because each RecordedFile keeps a reference to
  // this object.
  SyncRecordingFileSystem files_;
  TempDirectory temp_;
  ScopedEnvironment temp_variable_{"TMP", temp_.path()};
  ApiPostOffice office_;
  std::vector<std::string> recipients_;
  std::vector<std::string> mailboxes_;  // the recipients' files
  const ApiSession sender_ = office_.NewUser("Sender");
};

TEST_F(FanOutTest, EachMailboxSyncsBesideTheNextAndIsUnlockedOnlyAfterItsSync) {
  ASSERT_EQ(SendMail(sender_, {.subject = "All", .to = recipients_}), KO_OK);
  // Copied before IsFree and the logins below, whose own calls on the mailboxes could add to the
  // notes.
  const std::vector<SyncRecordingFileSystem::Event> events = files_.events();
  bool any_beside = false;
  for (int i = 0; i < kRecipients; ++i) {
    SCOPED_TRACE(recipients_[i]);
    std::vector<std::string> calls;
    for (const auto& event : events) {
      if (event.file != mailboxes_[i]) continue;
      calls.push_back(event.call);
      // One call beside the caller, in whichever mailbox, is enough. How the calls of different
      // mailboxes interleave is left open.
      any_beside = any_beside || event.beside;
    }
    EXPECT_THAT(calls, ElementsAre("sync", "unlock"));
    EXPECT_TRUE(IsFree(mailboxes_[i]));
    EXPECT_THAT(InboxSubjects(office_.LogIn(recipients_[i])), ElementsAre("All"));
  }
  EXPECT_TRUE(any_beside);
}

TEST_F(FanOutTest, AMailboxThatCannotSyncFailsTheSendAndHoldsNoLock) {
  files_.FailSyncsOf(mailboxes_[2]);
  EXPECT_NE(SendMail(sender_, {.subject = "Most", .to = recipients_}), KO_OK);
  for (const std::string& mailbox : mailboxes_) EXPECT_TRUE(IsFree(mailbox)) << mailbox;
  // Recipients 0 and 1 are named before the failing mailbox 2. What the later ones received is not
  // checked here.
  for (int i = 0; i < 2; ++i) {
    EXPECT_THAT(InboxSubjects(office_.LogIn(recipients_[i])), ElementsAre("Most"));
  }

  files_.FailSyncsOf("");
  ASSERT_EQ(SendMail(office_.LogIn("Sender"), {.subject = "Again", .to = recipients_}), KO_OK);
  for (const std::string& user : recipients_) {
    const std::vector<std::string> subjects = InboxSubjects(office_.LogIn(user));
    // Counts one subject instead of comparing the whole inbox, since "Most" may lie there too.
    EXPECT_EQ(std::count(subjects.begin(), subjects.end(), "Again"), 1) << user;
  }
}

}  // namespace
}  // namespace ko::test

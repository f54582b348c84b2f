/*
 * Checks which generation of a store file an open, a lock or a refresh ends up on when the file
 * has been superseded. The fixture's store_ creates and supersedes generations, while a second
 * handle or a child process plays the other user. Generation numbers run to 99 and start again at
 * 0, so the search for the current file goes round. Within one handle, attaching an open file
 * again adds a reference to it.
 */
#include "store/io/generations.h"

#include <string>
#include <utility>

#include "platform/path.h"
#include "store/io/counter_field.h"
#include "store/io/io_paths.h"
#include "store/pages/commit.h"
#include "store/pages/record_location_cache.h"
#include "support/child_process.h"
#include "support/store_fixture.h"

namespace ko::test {
namespace {

// 0x0300002A becomes u000002a: the low 24 bits in seven hexadecimal digits. The generation gives
// the two-digit extension, but the mailbox template stays at 00 when asked for 7, and a temporary
// copy ends in tmp.
TEST(FileSpecTest, NamesTellClassIndexAndGeneration) {
  const std::pair<FileSpec, std::string> cases[] = {
      {{kDictionaryFile, 1}, "qvpodd.01"},
      {{StoreFileId(0x02000000), 3}, "qvpods.03"},
      {{StoreFileId(0x0300002A), 1}, "u000002a.01"},
      {{StoreFileId::Mailbox(0xFFFFFF), 99}, "u0ffffff.99"},
      {{kMailboxTemplateFile, 7}, "qvpombox.00"},
      {{kMessageIndexFile.TemporaryCopy(), 5}, "qvpomi.tmp"},
      {{kMessageTextFile}, "qvpoms.00"},
  };
  for (const auto& [spec, name] : cases) {
    EXPECT_EQ(BuildStoreFileName("po", spec), JoinPath("po", name));
  }
}

class GenerationsTest : public StoreTest {
 protected:
  PostOfficeHandle& post_office_ = store_.NewHandle();
};

// The search for the directory starts at 98, which is missing, passes the superseded 99 and the
// missing 0 and 1, and stops at 2.
TEST_F(GenerationsTest, OpenGoesRoundPastMissingAndSupersededGenerations) {
  store_.CreateStoreFile({kDirectoryFile, 99});
  store_.Supersede({kDirectoryFile, 99}, 2);
  store_.Supersede({kDictionaryFile, 0}, 1);

  const StoreFile& directory = Attach(post_office_, {kDirectoryFile, 98});
  EXPECT_EQ(directory.generation(), 2);
  EXPECT_EQ(Attach(post_office_, {kDictionaryFile}).generation(), 1);
}

TEST_F(GenerationsTest, FailedOpenSaysWhyAndLeavesNothingOpen) {
  const auto attach = [&](FileSpec spec) { return AttachStoreFile(post_office_, spec).status(); };
  EXPECT_EQ(attach({kDirectoryFile, 200}), Status::kNoGeneration);
  EXPECT_EQ(attach({kMailboxTemplateFile}), Status::kFileNotFound);
  EXPECT_EQ(attach({StoreFileId(0x7F000000)}), Status::kNoGeneration);

  store_.MarkSuperseded({kDictionaryFile});
  EXPECT_EQ(attach({kDictionaryFile}), Status::kNoGeneration);

  PostOfficeHandle& sole_user = store_.NewHandle();
  sole_user.mode().exclusive = true;
  Attach(sole_user, {kMessageIndexFile});
  EXPECT_EQ(attach({kMessageIndexFile}), Status::kSharingViolation);

  EXPECT_TRUE(post_office_.open_files().empty());
}

TEST_F(GenerationsTest, FileStaysOpenUntilItsLastReferenceGoes) {
  StoreFile& file = Attach(post_office_, {kMessageIndexFile});
  const std::string path = file.path();
  {
    // Generation 7 is asked for, but the file already open under this id is returned with one more
    // reference, which goes at the end of the block.
    const AttachedFile again(Attach(post_office_, {kMessageIndexFile, 7}));
    EXPECT_EQ(&*again, &file);
  }
  EXPECT_THAT(FindOpenStoreFile(post_office_, kMessageIndexFile), IsOkAndHolds(&file));

  ASSERT_OK(DetachStoreFile(file));
  EXPECT_THAT(FindOpenStoreFile(post_office_, kMessageIndexFile), FailsWith(Status::kFileNotOpen));
  EXPECT_OK(IoRemoveFile(path));
}

TEST_F(GenerationsTest, LockAndRefreshMoveOnFrom99To00AfterAnotherProcess) {
  store_.CreateStoreFile({kDirectoryFile, 99});
  ProcessSignal opened;
  ChildProcess reorganiser([&] {
    // Waits until both handles have generation 99 open, so that they must find the change for
    // themselves.
    opened.Await();
    store_.Supersede({kDirectoryFile, 99}, 0);
    ASSERT_OK(CommitRaisedCounter(Attach(store_.NewHandle(), {kDirectoryFile, 0})));
  });
  StoreFile& writer = Attach(post_office_, {kDirectoryFile, 99});
  StoreFile& reader = Attach(store_.NewHandle(), {kDirectoryFile, 99});
  // A location noted for generation 99 may be wrong in 00, so moving on must drop it.
  post_office_.record_locations().RecordCacheStore({kDirectoryFile, 1234}, 600);
  opened.Send();
  ASSERT_EQ(reorganiser.Wait(), ChildEnd::kPassed);

  ASSERT_OK(LockAndRaiseCounter(writer));
  EXPECT_EQ(writer.generation(), 0);
  EXPECT_TRUE(LockIsFree(store_.PathOf("qvpods.99")));
  EXPECT_FALSE(LockIsFree(store_.PathOf("qvpods.00")));
  EXPECT_FALSE(post_office_.record_locations().RecordCacheLookup({kDirectoryFile, 1234}).ok());
  ASSERT_OK(ReleaseFileLock(writer));

  ASSERT_OK(DiscardStoreFileChanges(reader));
  EXPECT_EQ(reader.generation(), 0);
  EXPECT_THAT(Counter(reader), IsOkAndHolds(2U));
}

TEST_F(GenerationsTest, ReadOnlyWaiterFollowsTwoGenerationsWithinOneLock) {
  post_office_.mode().read_only = true;
  StoreFile& file = Attach(post_office_, {kMessageIndexFile});
  StoreFile& holder = OpenIndexFile();
  ASSERT_OK(AcquireFileLock(holder));
  clock_.OnSleep([&] {
    if (!holder.is_locked()) return;
    // The waiter gets its lock only after generation 0 has been superseded twice over, so it must
    // go on through 1 to 5 before it writes.
    store_.Supersede({kMessageIndexFile, 0}, 1);
    store_.Supersede({kMessageIndexFile, 1}, 5);
    EXPECT_OK(ReleaseFileLock(holder));
  });

  ASSERT_OK(CommitRaisedCounter(file));

  EXPECT_EQ(file.generation(), 5);
  EXPECT_THAT(Counter(OpenIndexFile()), IsOkAndHolds(1U));
}

TEST_F(GenerationsTest, FileWithoutASuccessorStaysOpenAndReadable) {
  StoreFile& file = Attach(post_office_, {kMessageIndexFile});
  ASSERT_OK(CommitRaisedCounter(file));
  store_.MarkSuperseded({kMessageIndexFile});

  // No successor can be found, so the lock times out. The old file must then be left unlocked,
  // open and readable, with its counter of 1.
  EXPECT_EQ(AcquireFileLock(file), Status::kLockTimeout);
  EXPECT_EQ(DiscardStoreFileChanges(file), Status::kNoNextGeneration);

  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_EQ(file.generation(), 0);
  EXPECT_EQ(file.references(), 1);
  EXPECT_THAT(Counter(file), IsOkAndHolds(1U));
}

}  // namespace
}  // namespace ko::test

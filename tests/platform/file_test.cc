/*
 * Exercises opening, reading, writing, locking and flushing one real file through the platform
 * layer. Each test starts from a fresh ten-byte file that the fixture writes into its own
 * temporary directory, and checks the returned status, often along with the bytes left on disk.
 * Second opens, child processes, a fake clock and injected faults play the other users, crashes,
 * waits and broken disks.
 */
#include "platform/file.h"

#include <array>
#include <optional>
#include <string>

#include "platform/file_names.h"
#include "platform/path.h"
#include "support/child_process.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/scoped_environment.h"
#include "support/status_matchers.h"
#include "support/temp_directory.h"

namespace ko::test {
namespace {

using enum FileOperation;

class FileTest : public testing::Test {
 protected:
  FileTest() { directory_.Write("file", "0123456789"); }

  File Open(OpenMode mode = kOpenSharedReadWrite) {
    auto file = qFileOpen(path_, mode);
    EXPECT_OK(file);
    return std::move(file).value_or({});
  }

  TempDirectory directory_;
  const std::string path_ = directory_.PathOf("file");
  FaultyFileSystem files_;
};

TEST_F(FileTest, TwoOpensMustTolerateEachOther) {
  // An open with 0x40 tolerates everyone, one with 0x20 only a reader opened with 0x41, one with
  // neither nobody. Both sides must agree: 0x22 and 0x41 go together in either order, 0x21 and
  // 0x21 do not.
  const auto tolerates = [](uint32_t mode, uint32_t other) {
    return (mode & 0x40) != 0 || ((mode & 0x20) != 0 && other == 0x41);
  };
  constexpr std::array<uint32_t, 9> kModes = {1, 2, 4, 0x21, 0x22, 0x24, 0x41, 0x42, 0x44};
  for (const uint32_t first : kModes) {
    const File held = Open(OpenModeFromBits(first).value());
    for (const uint32_t second : kModes) {
      const bool allowed = tolerates(first, second) && tolerates(second, first);
      EXPECT_EQ(qFileOpen(path_, OpenModeFromBits(second).value()).status(),
                allowed ? PlatformStatus::kOk : PlatformStatus::kSharingViolation)
          << std::hex << first << " then " << second;
    }
  }
  // Refused are no access bit, two at once (3), sharing without access (0x40), both sharing bits
  // together (0x61) and a bit that no mode above uses (0x101).
  for (const uint32_t bits : {0U, 3U, 0x40U, 0x61U, 0x101U}) EXPECT_FALSE(OpenModeFromBits(bits));
}

TEST_F(FileTest, AnOpenFileIsNeitherEmptiedNorRemovedBehindItsUsersBack) {
  File reader = Open(kOpenSharedRead);
  EXPECT_THAT(qFileCreate(path_, kOpenExclusiveReadWrite),
              FailsWith(PlatformStatus::kSharingViolation));
  EXPECT_EQ(qFileRemove(path_), PlatformStatus::kSharingViolation);
  EXPECT_OK(reader.qFileClose());
  EXPECT_THAT(qFileCreate(path_, kOpenSoleWriter, {.if_exists = IfExists::kFail}),
              FailsWith(PlatformStatus::kNameExists));
  EXPECT_EQ(directory_.Read("file"), "0123456789");

  // The File returned here closes at the end of the statement; were it kept, the removal below
  // would be a sharing violation.
  EXPECT_OK(qFileCreate(path_, kOpenExclusiveReadWrite));
  EXPECT_THAT(qFileGetSize(path_), IsOkAndHolds(0U));
  EXPECT_OK(qFileRemove(path_));
  EXPECT_THAT(qFileIsExist(path_), IsOkAndHolds(false));
  EXPECT_EQ(qFileRemove(path_), PlatformStatus::kFileNotFound);
}

TEST_F(FileTest, TransfersFollowThePositionUnlessGivenAnOffset) {
  File file = Open();
  std::string text(4, '.');
  EXPECT_THAT(file.qFileSeek(-2, SeekOrigin::kEnd), IsOkAndHolds(8U));
  // The write at offset 1 leaves the position at 8, so the read gets only 89 and reaches the end
  // at 10. Writing xyz moves it to 13, and going back 14 would land at -1, which is refused
  // without moving.
  EXPECT_THAT(file.qFileWriteAt(1, AsBytes("ab")), IsOkAndHolds(2U));
  EXPECT_THAT(file.qFileIsEof(), IsOkAndHolds(false));
  EXPECT_THAT(file.qFileRead(AsMutableBytes(text)), IsOkAndHolds(2U));
  EXPECT_EQ(text, "89..");
  EXPECT_THAT(file.qFileIsEof(), IsOkAndHolds(true));
  EXPECT_OK(file.qFileWrite(AsBytes("xyz")));
  EXPECT_THAT(file.qFileSeek(-14, SeekOrigin::kCurrent), FailsWith(PlatformStatus::kFileFailure));
  EXPECT_EQ(file.qFileGetPosition(), 13U);
  EXPECT_OK(file.qFileSetSize(12));
  EXPECT_EQ(directory_.Read("file"), "0ab3456789xy");
}

TEST_F(FileTest, AFileStopsShortOfFourGibibytes) {
  File file = Open();
  EXPECT_OK(file.qFileSeek(kMaxFileSize - 1, SeekOrigin::kStart));
  // One byte of room is left, so a write of three reports 1 instead of failing.
  EXPECT_THAT(file.qFileWrite(AsBytes("abc")), IsOkAndHolds(1U));
  EXPECT_THAT(file.qFileSeek(1, SeekOrigin::kCurrent), FailsWith(PlatformStatus::kFileFailure));
  EXPECT_THAT(file.qFileGetSize(), IsOkAndHolds(kMaxFileSize));
}

TEST_F(FileTest, WhatTheModeLacksIsRefused) {
  Bytes buffer(1);
  EXPECT_FALSE(Open(kOpenExclusiveRead).qFileWrite(buffer).ok());
  EXPECT_EQ(Open(kOpenExclusiveRead).qFileSetSize(0), PlatformStatus::kFileFailure);
  EXPECT_FALSE(Open(kOpenSharedWrite).qFileRead(buffer).ok());
  EXPECT_FALSE(File().qFileRead(buffer).ok());
  EXPECT_EQ(directory_.Read("file"), "0123456789");
}

TEST_F(FileTest, FlushSyncsOnlyAfterWritesAndNeverForgetsAFailure) {
  File file = Open();
  EXPECT_OK(file.qFileFlush());
  EXPECT_OK(file.qFileWrite(AsBytes("a")));
  EXPECT_OK(file.qFileFlush());
  EXPECT_OK(file.qFileFlush());
  EXPECT_EQ(files_.Count(kSync), 1);

  // A failed sync may have dropped the written data, and a later one could then succeed without
  // it. The File therefore remembers: one injected fault makes all four flushes fail, even those
  // with no new write before them.
  files_.Inject({.operation = kSync});
  for (int i = 0; i < 2; ++i) {
    EXPECT_OK(file.qFileWrite(AsBytes("b")));
    EXPECT_EQ(file.qFileFlush(), PlatformStatus::kFileFailure);
    EXPECT_EQ(file.qFileFlush(), PlatformStatus::kFileFailure);
  }
}

TEST_F(FileTest, ALockBelongsToItsOpenAndHindersNoRead) {
  File holder = Open();
  File other = Open();
  ASSERT_OK(holder.qFileLock(0, 512));
  // Closing any descriptor of a file drops the classic POSIX record locks of the whole process;
  // the holder's lock must survive this close.
  EXPECT_OK(Open().qFileClose());
  EXPECT_EQ(other.qFileLock(511, 1), PlatformStatus::kRangeLocked);
  EXPECT_OK(other.qFileLock(0xFFFFFFFE, 1));
  Bytes buffer(4);
  EXPECT_THAT(other.qFileRead(buffer), IsOkAndHolds(4U));
  EXPECT_OK(holder.qFileUnlock(0, 512));
  EXPECT_OK(other.qFileLock(0, 512));
}

TEST_F(FileTest, APreparedLockWaitsForASecondAndNoticesAReleaseSoon) {
  FakeClock clock;
  File holder = Open();
  File waiter = Open();
  ASSERT_OK(holder.qFileLock(0, 1));

  // 60 units come to 1000 ms on the fake clock. The setting is not tied to a File, so
  // qFileTermLock must undo it; the checks between are EXPECTs because an ASSERT would return
  // before that.
  qFilePrepLock(60);
  EXPECT_EQ(waiter.qFileLock(0, 1), PlatformStatus::kRangeLocked);
  EXPECT_EQ(clock.elapsed(), 1000);
  // Releasing during a sleep lets the waiter in after 1 ms, so it polls rather than sleeping out
  // its whole second.
  clock.OnSleep([&] { holder = {}; });
  EXPECT_OK(waiter.qFileLock(0, 1));
  EXPECT_EQ(clock.elapsed(), 1001);
  qFileTermLock();

  EXPECT_EQ(Open().qFileLock(0, 1), PlatformStatus::kRangeLocked);
  EXPECT_EQ(clock.elapsed(), 1001);
}

TEST_F(FileTest, ADeadProcessHoldsNothing) {
  const ProcessSignal locked;
  ChildProcess holder([&] {
    File file = Open();
    ASSERT_OK(file.qFileLock(0, 1));
    locked.Send();
    WaitToBeKilled();
  });
  locked.Await();
  EXPECT_EQ(Open().qFileLock(0, 1), PlatformStatus::kRangeLocked);
  EXPECT_EQ(qFileRemove(path_), PlatformStatus::kSharingViolation);
  // The child dies without running destructors, so its lock and its share in the file must go with
  // the process.
  holder.Kill();
  EXPECT_OK(Open(kOpenExclusiveRead).qFileLock(0, 1));
}

TEST_F(FileTest, InjectedFaultsStrikeWhereTheyAreAimed) {
  // The faults hit writes 1, 2, 3 and 5. Of eight a's four arrive; the full disk lets the b's fill
  // only the existing ten bytes, so six arrive; cc fails without moving the position; dd lands at
  // 10; the kill comes before ee is written. A child runs this since the kill ends its process.
  ChildProcess writer([&] {
    files_.Inject({.file = "other", .times = kLasting});
    files_.Inject({.at = 1, .effect = FaultEffect::kShortTransfer});
    files_.Inject({.at = 2, .effect = FaultEffect::kFullDisk});
    files_.Inject({.operation = kWrite, .at = 3});
    files_.Inject({.operation = kWrite, .at = 5, .effect = FaultEffect::kKill});
    File file = Open();
    for (const char* text : {"aaaaaaaa", "bbbbbbbb", "cc", "dd", "ee"}) {
      IgnoreFailure(file.qFileWrite(AsBytes(text)));
    }
  });
  EXPECT_EQ(writer.Wait(), ChildEnd::kKilled);
  EXPECT_EQ(directory_.Read("file"), "aaaabbbbbbdd");
}

TEST_F(FileTest, DirectoriesTellATakenNameFromAMissingParent) {
  const std::string inner = directory_.PathOf("inner");
  const std::string innermost = JoinPath(inner, "innermost");
  EXPECT_EQ(qFileCreateDir(innermost), PlatformStatus::kFileNotFound);
  EXPECT_THAT(qFileCreate(innermost, kOpenSoleWriter), FailsWith(PlatformStatus::kFileNotFound));
  // A file in the middle of the path means absent, not an error, and free space is told even where
  // the parent is missing.
  EXPECT_THAT(qFileIsExist(JoinPath(path_, "below")), IsOkAndHolds(false));
  EXPECT_THAT(qFileGetDiskFree(innermost), IsOkAndHolds(testing::Gt(0U)));

  EXPECT_OK(qFileCreateDir(inner));
  EXPECT_EQ(qFileCreateDir(inner), PlatformStatus::kNameExists);
  EXPECT_THAT(qFileOpen(inner, kOpenSharedRead), FailsWith(PlatformStatus::kFileFailure));
  EXPECT_OK(qFileRemoveDir(inner));
  EXPECT_FALSE(directory_.Has("inner"));
}

TEST_F(FileTest, AFilesTimeIsThatOfItsLastChange) {
  ASSERT_OK_AND_ASSIGN(const TimeValue changed, qFileGetTime(path_));
  EXPECT_NEAR(static_cast<double>(qvTimeDiffMS(qvGetCurrentTime(), changed)), 0, 60'000);
}

TEST_F(FileTest, TheTempDirectoryIsThatOfTheFirstVariableSet) {
  // TMP goes before TEMP and TEMP before TMPDIR, so the variables are set from the last in line to
  // the first. The scopes end in reverse order, which lets the inner TEMP restore the outer one.
  const ScopedEnvironment tmpdir("TMPDIR", "third");
  const ScopedEnvironment temp("TEMP", "");
  const ScopedEnvironment tmp("TMP", std::nullopt);
  EXPECT_EQ(qFileGetTempDir(), JoinPath("third", ""));
  const ScopedEnvironment second("TEMP", JoinPath("second", ""));
  EXPECT_EQ(qFileGetTempDir(), JoinPath("second", ""));
  const ScopedEnvironment first("TMP", "first");
  EXPECT_EQ(qFileGetTempDir(), JoinPath("first", ""));
}

}  // namespace
}  // namespace ko::test

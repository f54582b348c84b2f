// What only these systems have: their paths, permissions, links, time zones and programs.

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/host.h"
#include "platform/local_time.h"
#include "platform/path.h"
#include "support/child_process.h"
#include "support/scoped_environment.h"
#include "support/status_matchers.h"
#include "support/temp_directory.h"

namespace ko::test {
namespace {

namespace fs = std::filesystem;

TEST(PosixTest, PathsKnowOnlyTheSlashAndKeepTheirCase) {
  // A backslash is an ordinary character here, so the first name still gets a slash, while the
  // root already ends in one.
  EXPECT_EQ(JoinPath("a\\", "b"), "a\\/b");
  EXPECT_EQ(JoinPath("/", "b"), "/b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_EQ(LastName("/a/b\\c"), "b\\c");
  EXPECT_EQ(DirectoryOf("b"), "");
  EXPECT_EQ(WithoutTrailingSeparator("//"), "/");
  EXPECT_EQ(AbsolutePath("b"), fs::current_path() / "b");
  EXPECT_FALSE(IsSamePath("a", "A"));
}

TEST(PosixTest, PrivateFilesAreTheOwnersAlone) {
  const TempDirectory directory;
  const std::string file = directory.PathOf("file");
  ASSERT_OK(qFileCreate(file, kOpenSoleWriter, {.audience = Audience::kOwnerOnly}));
  ASSERT_OK(qFileCreateDir(directory.PathOf("inner"), Audience::kOwnerOnly));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms{0600});
  EXPECT_EQ(fs::status(directory.PathOf("inner")).permissions(), fs::perms{0700});

  // Read permission is enough even for an exclusive open. kWritable then adds write for the owner
  // alone: 0440 becomes 0640.
  fs::permissions(file, fs::perms{0440});
  EXPECT_OK(qFileOpen(file, kOpenExclusiveRead));
  EXPECT_OK(qFileSetAttribute(file, FileAttribute::kWritable));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms{0640});
}

TEST(PosixTest, LinksCanBeRefusedAndDevicesAlwaysAre) {
  const TempDirectory directory;
  const std::string link = directory.PathOf("link");
  directory.Write("file", "");
  fs::create_symlink("file", link);
  EXPECT_OK(qFileOpen(link, kOpenSharedRead));
  EXPECT_THAT(qFileOpen(link, kOpenSharedRead, Links::kRefuse),
              FailsWith(PlatformStatus::kFileFailure));
  EXPECT_THAT(qFileOpen("/dev/zero", kOpenSharedRead), FailsWith(PlatformStatus::kFileFailure));
}

TEST(PosixTest, StoredTimesComeBackAcrossTheStartOfSummerTime) {
  // The zone is process-wide once tzset has read it, so a child takes the change and the other
  // tests keep theirs.
  ChildProcess in_another_zone([] {
    const ScopedEnvironment zone("TZ", "EST5EDT,M3.2.0,M11.1.0");
    tzset();
    const int64_t midnight = MillisecondsSince1970({2021, 3, 14});
    EXPECT_THAT(qvGetDateTime({midnight}), IsOkAndHolds(DateTime{2021, 3, 13, 19}));
    // Clocks jump at 07:00 UTC: hour 6 is 01:00 local, hour 7 is 03:00. No local time occurs twice
    // in these hours, so each stored one leads back to one moment.
    for (int hour = 0; hour < 24; ++hour) {
      const TimeValue moment{midnight + hour * kMillisecondsPerHour};
      ASSERT_OK_AND_ASSIGN(const Db6Time stored, qvConvertToDB6(moment));
      EXPECT_THAT(qvConvertFromDB6(stored), IsOkAndHolds(moment)) << hour;
    }
  });
  EXPECT_EQ(in_another_zone.Wait(), ChildEnd::kPassed);
}

// Installs a program that reports its place and its open files in the file that it is given.
void InstallReporter(const TempDirectory& directory) {
  // The report is written under another name and then renamed, so whoever waits for it never reads
  // half of it. The commands have absolute paths because the test's PATH does not lead to them.
  directory.Write("reporter",
                  "#!/bin/sh\n"
                  "{ echo \"$# for $0\"; /bin/ls -l /proc/$$/fd; } > \"$1.new\"\n"
                  "/bin/mv \"$1.new\" \"$1\"\n");
  fs::permissions(directory.PathOf("reporter"), fs::perms::owner_all);
}

TEST(PosixTest, AProgramComesFromAnAbsolutePlaceAndGetsOneArgumentAndNoFile) {
  const TempDirectory trusted;
  const TempDirectory planted;
  InstallReporter(trusted);
  InstallReporter(planted);
  // A shell would split this name and run part of it; the count of 1 in the report shows that it
  // arrived whole.
  const std::string report = "a b; $(c)";

  ChildProcess starter([&] {
    fs::current_path(planted.path());
    // The dot and the empty entry both mean the current directory, where planted has a reporter
    // too. The report must name the one from the absolute entry.
    const ScopedEnvironment path("PATH", ".::" + trusted.path());
    const std::string held_path = trusted.PathOf("held");
    // Stays open while the program starts, so an inherited descriptor would show in the report's
    // list.
    ASSERT_OK_AND_ASSIGN(File held, qFileCreate(held_path, kOpenExclusiveReadWrite));
    WinExec("missing", "");
    WinExec("reporter", trusted.PathOf(report));
    EXPECT_OK(held.qFileClose());
    EXPECT_OK(qFileRemove(held_path));
  });
  ASSERT_EQ(starter.Wait(), ChildEnd::kPassed);

  // The program may outlive its starter, so the report is awaited, for up to about 30 seconds.
  for (int i = 0; i < 3000 && !trusted.Has(report); ++i) qvSleep(10);
  EXPECT_THAT(trusted.Read(report), testing::StartsWith("1 for " + trusted.PathOf("reporter")));
  EXPECT_THAT(trusted.Read(report), testing::Not(testing::HasSubstr("/held")));
}

}  // namespace
}  // namespace ko::test

/*
 * Takes and releases the index file's lock on a simulated clock and compares the stamps, statuses
 * and trouble lines that result. With lock stamps on, acquiring writes a 74-byte stamp at offset 0
 * and releasing writes a copy of it at offset 256. A child process that kills itself leaves the
 * first without the second, and later handles, told apart by their caller names, meet that state.
 */
#include "store/io/lock_stamp.h"

#include <string>

#include "store/io/counter_field.h"
#include "store/pages/page_layout.h"
#include "support/child_process.h"
#include "support/sample_bytes.h"
#include "support/store_fixture.h"

namespace ko::test {
namespace {

using namespace std::string_literals;
using testing::AllOf;
using testing::ElementsAre;
using testing::Ge;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Lt;

class LockStampTest : public StoreTest {
 protected:
  StoreFile& OpenAs(const std::string& caller) {
    PostOfficeOpenBlock block;
    block.client = {caller, "Mail/Win", "0800", {}};
    StoreFile& file = OpenIndexFile(block);
    file.post_office().mode().lock_stamps = true;
    file.post_office().SetName("HQ");
    return file;
  }

  // The child dies inside the bracket, after its raise and before a release or abandon could tidy
  // the stamp.
  void KillAHolder() {
    ChildProcess holder([&] {
      ASSERT_OK(LockAndRaiseCounter(OpenAs("victim")));
      KillThisProcess();
    });
    ASSERT_EQ(holder.Wait(), ChildEnd::kKilled);
  }

  // Starts at byte 2, behind the two magic letters, and writes no terminator. The new name has to
  // be as long as the old one, as "thief" is for "owner", or the old tail stays.
  void OverwriteCallerInStamp(const std::string& caller) {
    store_.Write("qvpomi.00", store_.Read("qvpomi.00").replace(2, caller.size(), caller));
  }
};

TEST_F(LockStampTest, LockWritesTheStampAndUnlockItsCopy) {
  StoreFile& file = OpenAs("a caller with a long name");
  std::string expected = store_.Read("qvpomi.00");
  // The literal is cut in front of 0800 because \0 followed by the digit 0 would be read as one
  // octal escape. The fields take 2 + 18 + 15 + 15 + 4 + 8 + 8 + 4 = 74 bytes; the question marks
  // hold places that the next two statements fill.
  std::string stamp =
      "ala caller with a l\0Mail/Win\0\0\0\0\0\0\0"
      "0800\0\0\0\0\0\0\0\0\0\0\0????01/02/0310:20:30????"s;
  StoreU32(AsMutableBytes(stamp), 50, file.post_office().stamp_identity());
  StoreU32(AsMutableBytes(stamp), 70, static_cast<uint32_t>(clock_.Now().milliseconds));

  ASSERT_OK(AcquireFileLock(file));
  // replace() changes expected itself, so the second comparison still wants the stamp at offset 0
  // and adds the copy at 256.
  EXPECT_EQ(store_.Read("qvpomi.00"), expected.replace(0, 74, stamp));
  ASSERT_OK(ReleaseFileLock(file));
  EXPECT_EQ(store_.Read("qvpomi.00"), expected.replace(256, 74, stamp));
}

TEST_F(LockStampTest, AbandonedAndClosedLocksLeaveNoDeadStamp) {
  StoreFile& first = OpenAs("first");
  ASSERT_OK(LockAndRaiseCounter(first));
  ASSERT_OK(AbandonFileLock(first));
  StoreFile& second = OpenAs("second");
  ASSERT_OK(LockAndRaiseCounter(second));
  store_.CloseHandle(second.post_office());

  ASSERT_OK(AcquireFileLock(first));
  EXPECT_EQ(clock_.elapsed(), 0);
  EXPECT_THAT(Counter(first), IsOkAndHolds(0U));
}

TEST_F(LockStampTest, WithoutStampsAKilledHoldersLockIsFreeAtOnce) {
  KillAHolder();

  EXPECT_OK(AcquireFileLock(OpenIndexFile()));
  EXPECT_EQ(clock_.elapsed(), 0);
  EXPECT_THAT(store_.TroubleLines(), IsEmpty());
}

TEST_F(LockStampTest, KilledHoldersStampIsWatchedForAMinuteAndLogged) {
  KillAHolder();
  StoreFile& file = OpenAs("heir");

  ASSERT_OK(CommitRaisedCounter(file));

  EXPECT_THAT(clock_.elapsed(), AllOf(Ge(61'000), Lt(61'500)));
  EXPECT_THAT(Counter(file), IsOkAndHolds(1U));
  // The heir reports at 10:21:31, 61 seconds after the 10:20:30 kept in the victim's stamp. Offset
  // 100 is hexadecimal for 256, the place of the unlock copy.
  EXPECT_THAT(store_.TroubleLines(),
              ElementsAre("/D=01/02/03 10:21:31 /S=Warn /E=LAP5 /U=heir /A=Mail/Win /V=0800"
                          " /F=qvpomi.00 /O=100 /P=HQ /R=306 /T=N",
                          "/D=01/02/03 10:20:30 /S=Warn /E=LAP6 /U=victim /A=Mail/Win /V=0800"
                          " /F=qvpomi.00 /O=100 /P=HQ /R=306 /T= N"));
}

TEST_F(LockStampTest, StampThatChangesUnderTheLockIsAnError) {
  KillAHolder();
  StoreFile& file = OpenAs("heir");
  clock_.OnSleep([&] {
    if (clock_.elapsed() == 600) OverwriteCallerInStamp("bad\r\n!");
  });

  EXPECT_EQ(AcquireFileLock(file), Status::kForeignLockStamp);

  EXPECT_EQ(file.lock_count(), 0);
  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_TRUE(file.post_office().poisoned());
  EXPECT_THAT(store_.TroubleLines(),
              ElementsAre(AllOf(HasSubstr("/S=Err /E=LAP5 /U=heir "), HasSubstr(" /R=3 ")),
                          HasSubstr("/S=Err /E=LAP6 /U=bad?\?! ")));
}

TEST_F(LockStampTest, OwnStampGoneAtTheUnlockIsAnErrorAndStillUnlocks) {
  StoreFile& file = OpenAs("owner");
  ASSERT_OK(AcquireFileLock(file));
  OverwriteCallerInStamp("thief");

  EXPECT_EQ(ReleaseFileLock(file), Status::kForeignLockStamp);

  EXPECT_TRUE(IndexLockIsFree());
  EXPECT_THAT(store_.TroubleLines(), ElementsAre(HasSubstr("/S=Err /E=LAP2 /U=thief "),
                                                 HasSubstr("/S=Err /E=LAP1 /U=owner ")));
}

TEST_F(LockStampTest, FailedWriteOfTheLockAreaLeavesNoLock) {
  faults_.Inject({FileOperation::kWrite, "qvpomi"});
  EXPECT_EQ(AcquireFileLock(OpenAs("first")), Status::kFileFailure);
  EXPECT_TRUE(IndexLockIsFree());

  // The injected fault was used up above. A new handle is opened because an error poisons the one
  // that met it.
  StoreFile& file = OpenAs("second");
  ASSERT_OK(AcquireFileLock(file));
  faults_.Inject({FileOperation::kWrite, "qvpomi"});
  EXPECT_EQ(ReleaseFileLock(file), Status::kFileFailure);
  EXPECT_TRUE(IndexLockIsFree());

  EXPECT_THAT(store_.TroubleLines(),
              ElementsAre(HasSubstr("/S=Err /E=LAP4 "), HasSubstr("/S=Err /E=LAP3 ")));
}

TEST(LockAreaTest, RandomBytesNeverPassForAStamp) {
  Bytes stamped = NoiseBytes(kLockAreaSize);
  CopyBytes(AsBytes("al"s), stamped);
  const Bytes unstamped = NoiseBytes(kLockAreaSize, 2);
  for (const Bytes& random : {stamped, unstamped}) {
    Bytes area = random;
    KeepFromPassingForAStamp(area);
    EXPECT_FALSE(LockStamp(area).has_magic());
    // At most the first byte may change, which is enough to break the magic.
    EXPECT_TRUE(std::equal(area.begin() + 1, area.end(), random.begin() + 1));
  }
  Bytes area = unstamped;
  KeepFromPassingForAStamp(area);
  EXPECT_EQ(area, unstamped);
}

}  // namespace
}  // namespace ko::test

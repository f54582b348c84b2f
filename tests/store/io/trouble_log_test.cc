/*
 * Reports file trouble and checks its effects: a line in the trouble log, a call to the session's
 * error procedure and the poisoning of the post office handle. An error poisons the handle unless
 * it is a checksum error that the mode tolerates; a warning is logged and goes no further. The
 * share tests at the end run the network file check on nftcheck while injected faults garble,
 * shorten or refuse its calls.
 */
#include "store/io/trouble_log.h"

#include <string>
#include <vector>

#include "platform/path.h"
#include "store/io/counter_field.h"
#include "store/io/share_check.h"
#include "support/store_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::SizeIs;

class TroubleLogTest : public StoreTest {
 protected:
  TroubleLogTest() {
    post_office_.SetSessionErrorProc([this](TroubleEvent event) { errors_.push_back(event); });
  }

  // The order of these members matters: post_office_ is taken from file_, so file_ has to be
  // initialised first.
  StoreFile& file_ = OpenIndexFile();
  PostOfficeHandle& post_office_ = file_.post_office();
  std::vector<TroubleEvent> errors_;
};

TEST_F(TroubleLogTest, LineNamesTheSessionAndCutsEachTextToItsField) {
  PostOfficeOpenBlock block;
  block.client = {"Wilhelmina Featherstonehaugh", "A long program name", "0123456789abcdef", {}};
  block.flags.read_only = true;
  PostOfficeHandle& post_office = store_.NewHandle(block);
  post_office.SetName("The Northern Head Office");

  // The texts lose their end, at 17, 14, 14 and 20 characters, but the file name loses its front
  // and keeps the last 12, so its number and extension survive.
  EXPECT_EQ(FormatTroubleLine(post_office, JoinPath("po", "long-u000002a.tmp"),
                              {TroubleSeverity::kWarning, TroubleEvent::kReadCrc, 0xFFFFFE00, 2}),
            "/D=01/02/03 10:20:30 /S=Warn /E=ReadCRC /U=Wilhelmina Feathe /A=A long program"
            " /V=0123456789abcd /F=u000002a.tmp /O=fffffe00 /P=The Northern Head Of /R=2 /T=Y\r\n");
}

TEST_F(TroubleLogTest, ErrorPoisonsTheHandleAndEndsEveryBracket) {
  StoreFile& dictionary = Attach(post_office_, {kDictionaryFile});
  ASSERT_OK(LockAndRaiseCounter(dictionary));
  ASSERT_OK(AcquireFileLock(file_));
  // A bracket inside a bracket on file_. The error has to end both, along with the dictionary's,
  // or the release below would not find kNotLocked.
  ASSERT_OK(LockAndRaiseCounter(file_));

  ReportFileTrouble(file_, {TroubleSeverity::kError, TroubleEvent::kRead});

  EXPECT_THAT(errors_, ElementsAre(TroubleEvent::kRead));
  EXPECT_EQ(CheckPostOfficeHandle(post_office_), Status::kBadArgument);
  for (StoreFile* file : {&dictionary, &file_}) {
    EXPECT_TRUE(LockIsFree(file->path()));
    EXPECT_THAT(Counter(*file), IsOkAndHolds(0U));
    EXPECT_EQ(ReleaseFileLock(*file), Status::kNotLocked);
    EXPECT_EQ(AcquireFileLock(*file), Status::kDamaged);
  }
}

TEST_F(TroubleLogTest, WarningsAndToleratedChecksumErrorsPoisonNothing) {
  post_office_.mode().tolerate_checksum_errors = true;
  ASSERT_OK(LockAndRaiseCounter(file_));

  ReportFileTrouble(file_, {TroubleSeverity::kWarning, TroubleEvent::kWrite});
  ReportFileTrouble(file_, {TroubleSeverity::kError, TroubleEvent::kReadCrc});

  EXPECT_THAT(errors_, ElementsAre(TroubleEvent::kReadCrc));
  EXPECT_THAT(store_.TroubleLines(), SizeIs(2));
  EXPECT_OK(ReleaseFileLock(file_));
}

TEST_F(TroubleLogTest, LogThatAnotherProcessCreatesFirstIsNotWiped) {
  faults_.BeforeEachCall([&](const FileCall& call) {
    // Stands in for a process that creates the log just before this one opens it. Has() makes it
    // happen once.
    if (call.operation == FileOperation::kOpen && !store_.Has(kTroubleLogName)) {
      store_.Write(kTroubleLogName, "theirs\r\n");
    }
  });

  ASSERT_OK(AppendTroubleLog(store_.path(), "ours\r\n"));

  EXPECT_THAT(store_.TroubleLines(), ElementsAre("theirs", "ours"));
}

TEST_F(TroubleLogTest, LogThatStaysBusyIsGivenUpButTheErrorStillCounts) {
  ASSERT_OK_AND_ASSIGN(const IoHandle other,
                       IoCreateFile(store_.PathOf(kTroubleLogName), kOpenSoleWriter));

  ReportFileTrouble(file_, {TroubleSeverity::kError, TroubleEvent::kWrite});

  // Nineteen pauses of 100 ms are what twenty tries make, with none after the last.
  EXPECT_EQ(clock_.elapsed(), 19 * 100);
  EXPECT_TRUE(post_office_.poisoned());
}

class ShareTest : public StoreTest {};

TEST_F(ShareTest, OneGoodPassInTwentyIsEnough) {
  // Garbles reads 1 to 19, which leaves the twentieth pass good.
  faults_.Inject({FileOperation::kRead, "nftcheck", 1, 19, FaultEffect::kGarble});
  EXPECT_OK(CheckNetworkFiles(WithTrailingSeparator(store_.path())));
  EXPECT_THAT(store_.Read("nftcheck"), SizeIs(512));
}

TEST_F(ShareTest, ServerThatLosesOrChangesBytesFails) {
  // Twenty faults cover all the passes, so no good one is left.
  for (const Fault& fault :
       {Fault{FileOperation::kWrite, "nftcheck", 1, 20, FaultEffect::kGarble},
        Fault{FileOperation::kWrite, "nftcheck", 1, 20, FaultEffect::kShortTransfer},
        Fault{FileOperation::kRead, "nftcheck", 1, 20, FaultEffect::kShortTransfer},
        Fault{FileOperation::kSync, "nftcheck", 1, 20, FaultEffect::kFail}}) {
    faults_.Reset();
    faults_.Inject(fault);
    EXPECT_EQ(CheckNetworkFiles(store_.path()), Status::kShareTestFailed);
  }
}

TEST_F(ShareTest, HeldLockAndMissingDirectoryGiveTheirOwnStatus) {
  ASSERT_OK_AND_ASSIGN(IoHandle other,
                       IoCreateFile(store_.PathOf("nftcheck"), kOpenSharedReadWrite));
  ASSERT_OK(IoLock(other, 0, 512));

  EXPECT_EQ(CheckNetworkFiles(store_.path()), Status::kRangeLocked);
  EXPECT_EQ(CheckNetworkFiles(store_.PathOf("missing")), Status::kFileNotFound);
}

}  // namespace
}  // namespace ko::test

/*
 * Runs FileStream on files in a temporary directory: positions, transformed blocks, injected disk
 * faults and shared opens. A stream starts as a bare path and must be created or opened before it
 * reads or writes. Streams on the same path can share one open and with it one position, which
 * some tests prove by moving one stream and reading through another.
 */
#include "core/streams/file_stream.h"

#include "platform/path.h"
#include "support/sample_bytes.h"
#include "support/session_fixture.h"

namespace ko::test {
namespace {

class FileStreamTest : public SessionTest {
 protected:
  FileStream Stream(std::string_view name = "work") { return {*session_, files_.PathOf(name)}; }

  // Expects success even at the end of the file, where Read returns fewer bytes or none, and cuts
  // the text to the count.
  static std::string ReadText(StreamBase& stream, size_t size) {
    std::string text(size, '\0');
    const Transfer read = stream.Read(AsMutableBytes(text));
    EXPECT_OK(read);
    return text.substr(0, read.count);
  }

  TempDirectory files_;
  std::unique_ptr<Session> session_ = Open();
};

TEST_F(FileStreamTest, SeeksCountFromTheSelectorOnlyFromTheStart) {
  FileStream stream = Stream();
  ASSERT_OK(stream.Create(kOpenSharedReadWrite));
  ASSERT_OK(stream.Write(AsBytes("0123456789")));

  EXPECT_THAT(stream.Seek(4, 1, SeekOrigin::kStart), IsOkAndHolds(5));
  EXPECT_THAT(stream.Size(), IsOkAndHolds(10));
  EXPECT_THAT(stream.Seek(4, -2, SeekOrigin::kCurrent), IsOkAndHolds(3));
  // The selector 7 is ignored. The byte goes to position 3 and makes 012x456789.
  ASSERT_OK(stream.Write(AsBytes("x"), 7));
  EXPECT_THAT(stream.Seek(4, -8, SeekOrigin::kEnd), IsOkAndHolds(2));
  // 2 - 3 lies before the start, so the seek fails and the position stays at 2. With the size cut
  // to 6, the read then gets bytes 2 to 5.
  EXPECT_THAT(stream.Seek(0, -3, SeekOrigin::kCurrent), FailsWith(ApiError::kFailed));
  ASSERT_OK(stream.SetSize(6));
  EXPECT_EQ(ReadText(stream, 100), "2x45");
  EXPECT_EQ(ReadText(stream, 100), "");

  ASSERT_OK(stream.Close());
  EXPECT_THAT(stream.Write(AsBytes("late")), FailsWith(ApiError::kFailed));
  EXPECT_THAT(stream.Size(), FailsWith(ApiError::kFailed));
}

TEST_F(FileStreamTest, TransformedBytesComeBackAcrossBlockEdges) {
  for (const size_t size : {1U, 511U, 512U, 513U, 1024U, 1700U}) {
    const Bytes data = NoiseBytes(size);
    FileStream stream = Stream();
    ASSERT_OK(stream.Create(kOpenSharedReadWrite));
    ASSERT_OK(stream.WriteTransformed(data));
    // Only a single byte is stored as it is; the longer data must look different on disk.
    EXPECT_EQ(files_.Read("work") == AsText(data), size == 1);

    ASSERT_OK(stream.Seek(0, 0, SeekOrigin::kStart));
    // Asking for five bytes more than the file holds makes ReadTransformed fail, yet its count
    // still tells how many bytes came back.
    Bytes back(size + 5);
    const Transfer read = stream.ReadTransformed(back);
    EXPECT_EQ(read.error, ApiError::kFailed);
    back.resize(read.count);
    EXPECT_EQ(back, data) << size;
  }
}

TEST_F(FileStreamTest, SingleBytesGoThroughWholeBlocksAndEndForGood) {
  const Bytes data = NoiseBytes(700);
  FileStream stream = Stream();
  ASSERT_OK(stream.Create(kOpenSharedReadWrite));
  ByteBlock out;
  for (const uint8_t byte : data) ASSERT_OK(stream.PutByte(out, byte));
  // PutByte writes whole blocks only: of 700 bytes, 512 are in the file and 188 wait in out until
  // they are written below.
  EXPECT_THAT(stream.Size(), IsOkAndHolds(512));
  ASSERT_OK(stream.WriteTransformed(ByteView(out.bytes).first(out.fill)));

  ASSERT_OK(stream.Seek(0, 0, SeekOrigin::kStart));
  ByteBlock in;
  for (size_t i = 0; i < data.size(); ++i) {
    // The second argument is the number of bytes still to come, from 700 down to 1.
    ASSERT_THAT(stream.GetByte(in, data.size() - i), IsOkAndHolds(data[i])) << i;
  }
  EXPECT_THAT(stream.GetByte(in, 1), FailsWith(ApiError::kFailed));
  EXPECT_THAT(stream.GetByte(in, 1), FailsWith(ApiError::kFailed));
}

TEST_F(FileStreamTest, AFullDiskShowsWithTheTrueCountOrAtTheClose) {
  FileStream stream = Stream();
  ASSERT_OK(stream.Create(kOpenSharedReadWrite));
  ASSERT_OK(stream.SetSize(600));
  // One fault is for the Write and one for the WriteTransformed after it. The file already has 600
  // bytes, so these can be overwritten on a full disk and only the growth fails.
  faults_.Inject(
      {.operation = FileOperation::kWrite, .times = 2, .effect = FaultEffect::kFullDisk});
  EXPECT_THAT(stream.Write(NoiseBytes(1000)), testing::FieldsAre(600, ApiError::kShortWrite));
  EXPECT_THAT(stream.WriteTransformed(NoiseBytes(512)), testing::FieldsAre(0, ApiError::kFailed));
  faults_.Inject({.operation = FileOperation::kWrite});
  EXPECT_THAT(stream.WriteTransformed(NoiseBytes(512)), testing::FieldsAre(0, ApiError::kFailed));

  ASSERT_OK(stream.Write(NoiseBytes(10)));
  faults_.Inject({.operation = FileOperation::kClose, .effect = FaultEffect::kFullDisk});
  EXPECT_EQ(stream.Close(), ApiError::kNoSpace);
  EXPECT_FALSE(stream.is_open());
}

TEST_F(FileStreamTest, NamesThatDifferInCaseShareAnOpenOnlyWhereTheyAreOneFile) {
  files_.Write("work", "abcd");
  files_.Write("WORK", "WXYZ");
  FileStream lower = Stream();
  FileStream upper = Stream("WORK");
  ASSERT_OK(lower.Open(kOpenExclusiveRead));
  ASSERT_OK(upper.Open(kOpenExclusiveRead));
  EXPECT_EQ(ReadText(upper, 2), "WX");
  // Where case does not matter, the directory holds one file with WXYZ and both streams share its
  // position, so lower goes on after the two bytes that upper has read.
  EXPECT_EQ(ReadText(lower, 2), ListDirectory(files_.path()).size() == 1 ? "YZ" : "ab");
}

TEST_F(FileStreamTest, StreamsShareAnOpenUntilTheLastOneLeaves) {
  files_.Write("work", "abcdef");
  FileStream first = Stream();
  ASSERT_OK(first.Open(kOpenExclusiveRead));
  EXPECT_EQ(ReadText(first, 2), "ab");
  // Open joins an exclusive open of the same session, but OpenShared does not and runs into it.
  EXPECT_EQ(Stream().OpenShared(kOpenSharedRead), PlatformStatus::kSharingViolation);
  {
    FileStream second = Stream();
    ASSERT_OK(second.Open(kOpenExclusiveRead));
    ASSERT_OK(first.Close());
    EXPECT_EQ(ReadText(second, 2), "cd");
    // The file is still open through second, so it cannot be removed until the block ends and
    // destroys that stream.
    EXPECT_EQ(first.Remove(), ApiError::kFailed);
  }
  ASSERT_OK(first.Remove());
  EXPECT_EQ(first.OpenShared(kOpenSharedRead), PlatformStatus::kFileNotFound);
}

TEST_F(FileStreamTest, AnOpenJoinsTheNewestCreate) {
  FileStream older = Stream();
  FileStream newer = Stream();
  FileStream joining = Stream();
  ASSERT_OK(older.Create(kOpenSharedReadWrite));
  ASSERT_OK(newer.Create(kOpenSharedReadWrite));
  ASSERT_OK(newer.Write(AsBytes("abc")));
  ASSERT_OK(joining.Open(kOpenSharedReadWrite));
  // Position 3 is where newer stands after its write; older has not moved from 0.
  EXPECT_THAT(joining.Seek(0, 0, SeekOrigin::kCurrent), IsOkAndHolds(3));
}

TEST_F(FileStreamTest, KnowsItsPathAndItsDiskBeforeTheFileExists) {
  FileStream work(*session_, 0x12AB, 3, FileLocation::kTempDirectory);
  EXPECT_EQ(work.Path(), session_->TempDirectory() + "000012AB.S03");
  EXPECT_THAT(work.DiskFree(), IsOkAndHolds(testing::Gt(0)));
  EXPECT_THAT(FileStream(*session_, "bare name").DiskFree(), IsOkAndHolds(testing::Gt(0)));
  EXPECT_EQ(FileStream(*session_, "log", FileLocation::kPostOfficeDirectory).Path(),
            office_.PathOf("log"));
}

}  // namespace
}  // namespace ko::test

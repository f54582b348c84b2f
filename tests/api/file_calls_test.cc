/*
 * Exercises the calls that open, read, write and seek plain files through a session. Contents are
 * set up and checked from outside through the temporary directory, so that a wrong count can't
 * hide behind the call that gave it.
 */
#include <string>

#include "support/api_fixture.h"

namespace ko::test {
namespace {

class FileCallsTest : public ApiTest {
 protected:
  ApiHandle OpenNote(uint32_t mode) const {
    const std::string name = "PREFIX:" + files_.PathOf("note");
    return ApiHandle(KoFileOpen(session_, name.c_str(), mode), KoFileClose);
  }

  const TempDirectory files_;
  // Opened with a path and no name or password, so these calls are tried without a login.
  const ApiSession session_{office_.path()};
};

TEST_F(FileCallsTest, FileIsCreatedWrittenSoughtAndRead) {
  files_.Write("note", "what was there before");
  ApiHandle file = OpenNote(KO_FILE_CREATE | KO_FILE_READ_WRITE);
  EXPECT_EQ(KoFileWrite(file, "0123456789", 10), 10U);
  EXPECT_EQ(KoFileSize(file), 10U);
  EXPECT_GT(KoFileSpace(file), 0U);
  EXPECT_EQ(KoFileSeek(file, -4, KO_SEEK_END), 6U);
  EXPECT_EQ(KoFileSeek(file, 1, KO_SEEK_CURRENT), 7U);
  // 3 is no known origin: the answer is 0, but the position stays at 7, as the read below shows by
  // getting the 3 bytes from there to the end.
  EXPECT_EQ(KoFileSeek(file, 1, 3), 0U);
  char tail[8] = {};
  EXPECT_EQ(KoFileRead(file, tail, 7), 3U);
  EXPECT_STREQ(tail, "789");
  EXPECT_EQ(file.Close(), KO_OK);
  EXPECT_EQ(files_.Read("note"), "0123456789");
}

TEST_F(FileCallsTest, ModeDecidesOnWritingAndSharing) {
  EXPECT_EQ(OpenNote(KO_FILE_READ).get(), nullptr);
  EXPECT_EQ(KoFileOpen(session_, "PREFIX:", KO_FILE_CREATE | KO_FILE_READ_WRITE), nullptr);
  EXPECT_EQ(KoFileOpen(session_, "a", KO_FILE_READ), nullptr);

  files_.Write("note", "kept");
  // The unknown bit is refused before the file is emptied, or the last line couldn't find "wept".
  EXPECT_EQ(OpenNote(KO_FILE_CREATE | 0x1000).get(), nullptr);
  {
    const ApiHandle alone = OpenNote(KO_FILE_READ);
    EXPECT_EQ(KoFileWrite(alone, "lost", 4), 0U);
    EXPECT_NE(KoGetLastError(alone), KO_OK);
    // Sharing needs the consent of both sides, so this fails until the block ends and closes the
    // first handle.
    EXPECT_EQ(OpenNote(KO_FILE_READ | KO_FILE_SHARED).get(), nullptr);
  }
  const ApiHandle reader = OpenNote(KO_FILE_READ | KO_FILE_SHARED);
  EXPECT_EQ(KoFileWrite(OpenNote(KO_FILE_READ_WRITE | KO_FILE_SHARED), "w", 1), 1U);
  EXPECT_EQ(files_.Read("note"), "wept");
}

TEST_F(FileCallsTest, FullDiskShowsAsAShortCount) {
  files_.Write("note", "1234");
  const ApiHandle file = OpenNote(KO_FILE_READ_WRITE);
  faults_.Inject(
      {.operation = FileOperation::kWrite, .times = 2, .effect = FaultEffect::kFullDisk});
  // The file holds 4 bytes, and 4 of the 8 are written: as many as fit without making it longer.
  EXPECT_EQ(KoFileWrite(file, "abcdefgh", 8), 4U);
  EXPECT_EQ(KoGetLastError(file), KO_ERR_SHORT_WRITE);
}

}  // namespace
}  // namespace ko::test

/*
 * Checks that reads, writes and copies through an IoHandle report short and failed transfers, and
 * that a copy between differently keyed files keeps the target's key.
 */
#include "store/io/io_handle.h"

#include <string>

#include "store/io/io_copy.h"
#include "store/pages/cipher.h"
#include "store/pages/file_keys.h"
#include "support/store_fixture.h"

namespace ko::test {
namespace {

class IoHandleTest : public StoreTest {
 protected:
  void SetUp() override {
    // 325 numbers of four digits make exactly 1300 bytes: two chunks of 512 and a part of 276.
    for (int i = 0; content_.size() < 1300; ++i) content_ += std::to_string(1000 + i);
    store_.Write("source", content_);
    ASSERT_OK_AND_ASSIGN(source_, IoOpenFile(store_.PathOf("source"), kOpenSharedRead));
    ASSERT_OK_AND_ASSIGN(target_, IoCreateFile(store_.PathOf("target"), kOpenSharedReadWrite));
  }

  std::string content_;
  IoHandle source_;
  IoHandle target_;
};

TEST_F(IoHandleTest, ShortReadIsFilledUpAndShortWriteFails) {
  // Filled with x to show up bytes that are not zeroed: at 1200 only 100 are left to read, and the
  // other 412 must become 0.
  std::string buffer(512, 'x');
  EXPECT_THAT(IoRead(source_, AsMutableBytes(buffer), 1200), IsOkAndHolds(100U));
  EXPECT_EQ(buffer, content_.substr(1200) + std::string(412, '\0'));
  EXPECT_THAT(IoRead(source_, AsMutableBytes(buffer), 5000), IsOkAndHolds(0U));
  EXPECT_EQ(buffer, std::string(512, '\0'));

  faults_.Inject({FileOperation::kWrite, "target", 1, 1, FaultEffect::kShortTransfer});
  EXPECT_EQ(IoWrite(target_, AsBytes(buffer), 0), Status::kShortWrite);
}

TEST_F(IoHandleTest, CopyTakesTheLastPartChunkAndHidesNoFailure) {
  // The result of 1024 covers the two whole chunks only, though the part is copied as well.
  EXPECT_THAT(IoCopyFile(target_, source_), IsOkAndHolds(1024U));
  EXPECT_EQ(store_.Read("target"), content_);

  for (const FileOperation operation : {FileOperation::kRead, FileOperation::kWrite}) {
    // The third transfer is the last part chunk, where a failure could be mistaken for the end of
    // the file.
    faults_.Inject({operation, "", 3});
    EXPECT_THAT(IoCopyFile(target_, source_), FailsWith(Status::kFileFailure));
  }
}

TEST_F(IoHandleTest, CopyBetweenKeysLeavesTheTargetItsKeyPage) {
  ASSERT_OK_AND_ASSIGN(IoHandle from, IoOpenFile(store_.PathOf("qvpomi.00"), kOpenSharedRead));
  ASSERT_OK_AND_ASSIGN(IoHandle to, CreateKeyedFile(store_.PathOf("qvpods.00"), "other seed"));
  ASSERT_OK_AND_ASSIGN(const CipherState from_key, ReadFileKey(from));
  ASSERT_OK_AND_ASSIGN(const CipherState to_key, ReadFileKey(to));

  EXPECT_THAT(IoCopyFile(to, from, {.target_key = &to_key, .source_key = &from_key}),
              IsOkAndHolds(1536U));

  // Closed first, so that the new handle takes the key from the file on disk.
  ASSERT_OK(IoCloseFile(to));
  EXPECT_EQ(Attach(store_.NewHandle(), {kDirectoryFile}).cipher(), to_key);
}

}  // namespace
}  // namespace ko::test

#include "store/pages/unsealed_pages.h"

#include "page_fixture.h"
#include "store/pages/check_value.h"
#include "store/pages/page_transfer.h"

namespace ko::test {
namespace {

using UnsealedPagesTest = PageLayerTest;

CipherState KeyWithSalt(uint8_t salt) {
  KeyBlock key =
      KeyBlock::Of(CipherMode::kKeystream, KeyBlock::kKeySize, NoiseBytes(KeyBlock::kKeySize, 3));
  key.bytes[KeyBlock::kSaltBytes.front()] = salt;
  return MakeCipherState(key);
}

PageImage PageOf(ByteView bytes) {
  PageImage page{};
  CopyBytes(bytes, page);
  return page;
}

TEST_F(UnsealedPagesTest, KeptPageServesOnlyTheSameStoredBytesUnderTheSameKeyAndPlace) {
  const CipherState key = KeyWithSalt(1);
  PageImage plain = PageOf(NoiseBytes(kPageSize));
  SetPageCheckValue(plain);
  PageImage sealed = plain;
  SealPage(key, kFirstPageOffset, sealed);

  UnsealedPages pages;
  for (int time = 0; time < 2; ++time) {
    PageImage page = sealed;
    EXPECT_TRUE(pages.Unseal(key, kFirstPageOffset, page));
    EXPECT_EQ(page, plain);
  }

  PageImage flipped = sealed;
  flipped[100] ^= 1;
  const struct {
    CipherState cipher;
    uint32_t file_offset;
    PageImage stored;
  } cases[] = {
      {KeyWithSalt(2), kFirstPageOffset, sealed},
      {key, kFirstPageOffset + kPageSize, sealed},
      {key, kFirstPageOffset, flipped},
  };
  for (const auto& c : cases) {
    PageImage kept = c.stored;
    PageImage fresh = c.stored;
    EXPECT_EQ(pages.Unseal(c.cipher, c.file_offset, kept),
              UnsealPage(c.cipher, c.file_offset, fresh))
        << "case " << &c - cases;
    EXPECT_EQ(kept, fresh) << "case " << &c - cases;
  }
}

TEST_F(UnsealedPagesTest, PageThatAnotherSessionChangedIsReadAfresh) {
  StoreFile& mine = OpenIndexFile();
  const Bytes first = NoiseBytes(40, 1);
  const Bytes second = NoiseBytes(40, 2);
  const uint32_t offset = CommitBytes(mine, first);
  ASSERT_OK(AcquireFileLock(mine));  // forgets the cached pages, and reads them again
  EXPECT_THAT(BytesAt(mine, offset, first.size()), IsOkAndHolds(first));
  ASSERT_OK(ReleaseFileLock(mine));

  StoreFile& theirs = Attach(store_.NewHandle(), {kMessageIndexFile});
  ASSERT_OK(AcquireFileLock(theirs));
  ASSERT_OK(WriteFileBytes(theirs, offset, second));
  ASSERT_OK(ReleaseFileLock(theirs));

  ASSERT_OK(AcquireFileLock(mine));
  EXPECT_THAT(BytesAt(mine, offset, second.size()), IsOkAndHolds(second));
  ASSERT_OK(ReleaseFileLock(mine));
}

}  // namespace
}  // namespace ko::test

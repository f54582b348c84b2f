#include "store/pages/unsealed_pages.h"

#include <array>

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

// Runs longer than those deciphered together, kept pages between fresh ones, and a damaged page.
TEST_F(UnsealedPagesTest, RunUnsealsAsItsPagesOneByOne) {
  constexpr size_t kCount = 11;
  constexpr std::array kKept = {2, 3, 7};
  constexpr size_t kDamaged = 5;
  for (const CipherMode mode : {CipherMode::kKeystream, CipherMode::kKeystreamAndRounds}) {
    const CipherState key = KeyWithSalt(1).WithMode(mode);
    std::array<PageImage, kCount> stored;
    for (size_t i = 0; i < kCount; ++i) {
      stored[i] = PageOf(NoiseBytes(kPageSize, static_cast<int>(i)));
      SetPageCheckValue(stored[i]);
      SealPage(key, kFirstPageOffset + static_cast<uint32_t>(i * kPageSize), stored[i]);
    }
    stored[kDamaged][9] ^= 1;

    UnsealedPages memo;
    for (const size_t i : kKept) {
      PageImage page = stored[i];
      ASSERT_TRUE(memo.Unseal(key, kFirstPageOffset + static_cast<uint32_t>(i * kPageSize), page));
    }
    std::array<PageImage, kCount> run = stored;
    std::array<bool, kCount> passed{};
    memo.UnsealRun(key, kFirstPageOffset, run, passed);

    for (size_t i = 0; i < kCount; ++i) {
      PageImage alone = stored[i];
      const bool sound =
          UnsealPage(key, kFirstPageOffset + static_cast<uint32_t>(i * kPageSize), alone);
      EXPECT_EQ(passed[i], sound) << "page " << i;
      EXPECT_EQ(passed[i], i != kDamaged) << "page " << i;
      EXPECT_EQ(run[i], alone) << "page " << i;
    }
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

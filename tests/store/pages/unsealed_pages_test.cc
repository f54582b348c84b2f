/*
 * Checks a memo of unsealed pages against plain unsealing: whatever the memo holds, Unseal() must
 * give the bytes and the result that UnsealPage() would. A kept page counts only for the same key,
 * file offset and stored bytes together. Pages come to the memo through Unseal() or, after a
 * write, through Remember().
 */
#include "store/pages/unsealed_pages.h"

#include <random>
#include <vector>

#include "page_fixture.h"
#include "store/pages/check_value.h"
#include "store/pages/page_transfer.h"

namespace ko::test {
namespace {

using UnsealedPagesTest = PageLayerTest;

// The key material is the same for each salt, so keys made with different salts differ in one byte
// alone.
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
  // Each case departs from the kept page in one point: key, place or a single stored bit.
  const struct {
    CipherState cipher;
    uint32_t file_offset;
    PageImage stored;
  } cases[] = {
      {KeyWithSalt(2), kFirstPageOffset, sealed},
      {key, kFirstPageOffset + kPageSize, sealed},
      {key, kFirstPageOffset, flipped},
  };
  // By reference, since &c - cases gives the case number only for an element of the array itself.
  for (const auto& c : cases) {
    PageImage kept = c.stored;
    PageImage fresh = c.stored;
    EXPECT_EQ(pages.Unseal(c.cipher, c.file_offset, kept),
              UnsealPage(c.cipher, c.file_offset, fresh))
        << "case " << &c - cases;
    EXPECT_EQ(kept, fresh) << "case " << &c - cases;
  }
}

// Pages of several files, more than the memo has slots, unsealed and written again in a random
// order: whatever the memo has given up or kept, each comes out as it was sealed, and a page that
// was changed in its place never comes back as it was.
TEST_F(UnsealedPagesTest, EveryPageComesOutAsSealedWhateverTheMemoGaveUp) {
  const CipherState keys[] = {KeyWithSalt(1), KeyWithSalt(2), KeyWithSalt(3)};
  // Three keys times half the slots make one and a half times as many pages as the memo has slots.
  // Pages 2, kPlaces + 2 and 2 * kPlaces + 2 share a file offset and differ by key.
  constexpr uint32_t kPlaces = UnsealedPages::kSlots / 2;
  struct Stored {
    PageImage plain;
    PageImage sealed;
  };
  std::vector<Stored> stored(std::size(keys) * kPlaces);
  const auto place_of = [](size_t page) {
    return kFirstPageOffset + static_cast<uint32_t>(page % kPlaces) * kPageSize;
  };
  const auto seal = [&](size_t page, uint32_t version) {
    Stored& held = stored[page];
    held.plain = PageOf(NoiseBytes(kPageSize, static_cast<uint8_t>(page + version)));
    // The noise seed is cut to 8 bits, so versions 0 and 256 of a page have the same noise; the
    // version stored here tells them apart. It has to go in before the check value is set.
    StoreU32(held.plain, kPageOwnerOffset, version);
    SetPageCheckValue(held.plain);
    held.sealed = held.plain;
    SealPage(keys[page / kPlaces], place_of(page), held.sealed);
  };
  for (size_t page = 0; page < stored.size(); ++page) seal(page, 0);

  UnsealedPages pages;
  std::mt19937 random(9);
  for (uint32_t step = 1; step < 40'000; ++step) {
    const size_t page = random() % stored.size();
    const CipherState& key = keys[page / kPlaces];
    const uint32_t file_offset = place_of(page);
    if (random() % 4 == 0) {
      seal(page, step);
      pages.Remember(key, file_offset, stored[page].plain, stored[page].sealed);
      continue;
    }
    // A copy, as Unseal() works in place and the stored page is needed again.
    PageImage read = stored[page].sealed;
    ASSERT_TRUE(pages.Unseal(key, file_offset, read)) << "step " << step;
    ASSERT_EQ(read, stored[page].plain) << "step " << step;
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

  // Key and place are those of the first read, so the changed stored bytes are all that keeps the
  // memo from serving the old page.
  ASSERT_OK(AcquireFileLock(mine));
  EXPECT_THAT(BytesAt(mine, offset, second.size()), IsOkAndHolds(second));
  ASSERT_OK(ReleaseFileLock(mine));
}

}  // namespace
}  // namespace ko::test

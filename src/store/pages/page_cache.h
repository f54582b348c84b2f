// The deciphered pages of all files that one handle has open. Changes wait here until their file
// is committed. When room runs out the page that was used longest ago goes: if it is changed, to
// the swap file with deferred writes, and otherwise straight to its own file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "store/pages/page_pin.h"
#include "store/pages/page_transfer.h"
#include "store/pages/swap_file.h"
#include "store/status.h"

namespace ko {

// Changed pages by number, as the swap file held them.
using ReadBackPages = std::map<uint32_t, PageImage>;

// The pages from `first` on, `count` of them.
struct PageRange {
  uint32_t first = 0;
  uint32_t count = 0;
};

class PageCache {
 public:
  static constexpr size_t kDefaultCapacity = 64;
  static constexpr size_t kMinCapacity = 7;
  static constexpr size_t kMaxCapacity = 127;

  explicit PageCache(size_t capacity) : entries_(capacity), next_in_bucket_(capacity, kNoEntry) {
    bucket_heads_.fill(kNoEntry);
  }

  // Answers 33337 when every entry is pinned, and 33348 for a page that no file can have.
  Result<PagePin> GetPage(StoreFile& file, uint32_t number, KeyTrust trust = KeyTrust::kKnown);
  // The same, but a clean copy that was read before `time`, a read_at of this cache, is read again.
  // Only another process can have changed the page since, so under the lock the copy stands.
  Result<PagePin> GetPageReadSince(StoreFile& file, uint32_t number, uint64_t time);
  // A page that another transfer brought in just now, as stored, goes in as if read ahead.
  void OfferStoredPage(StoreFile& file, uint32_t number, const PageImage& stored);
  // A changed page with an empty body, for a place that the file does not have yet.
  Result<PagePin> NewPage(StoreFile& file, uint32_t number, PageKind kind, uint32_t owner);

  // Forgets the pages, changed or not, cached, parked or read around.
  void DropPage(StoreFile& file, uint32_t number);
  void DropPages(StoreFile& file);

  // For the commit, which needs no free entry: the changed pages from the newest to the oldest, and
  // then those that are parked.
  std::vector<ChangedPage> ChangedPages(const StoreFile& file) const;
  // Reads every page of the file that only the swap file holds, so that the commit knows before it
  // writes anything that it can have them all. It keeps those before `first_new_page`, up to as
  // many as the cache has entries; the others are read again as they are written. A read that fails
  // is reported, as by CopyChangedPage.
  Result<ReadBackPages> ReadBackParkedPages(StoreFile& file, uint32_t first_new_page);
  Status CopyChangedPage(StoreFile& file, uint32_t number, PageImage& image);
  void MarkWritten(const StoreFile& file, uint32_t number);

  // The entry is about to change, so a parked copy of it is out of date.
  void DropSwapCopy(CacheEntry& entry);

 private:
  // Reads the page into the entry, and with it those of its neighbours that the handle has nowhere
  // else, which the file keeps as its pages read around.
  Status ReadAround(StoreFile& file, uint32_t number, CacheEntry& entry, KeyTrust trust);
  bool TakeReadAround(StoreFile& file, uint32_t number, CacheEntry& entry);
  static bool MayReadRuns(const StoreFile& file, KeyTrust trust);
  PageRange RunAround(const StoreFile& file, uint32_t number, KeyTrust trust);
  bool MayReadAhead(const StoreFile& file, uint32_t number);
  // Answers whether the page passed its check.
  bool UnsealReadAhead(CacheEntry& entry);
  void InstallSealed(CacheEntry& entry, StoreFile& file, uint32_t number, const PageImage& stored);
  CacheEntry* SpareEntry(const StoreFile& reader);

  CacheEntry* LookupPage(const StoreFile& file, uint32_t number);
  void Install(CacheEntry& entry, StoreFile& file, uint32_t number);
  void InstallRead(CacheEntry& entry, StoreFile& file, uint32_t number);
  void InstallParked(CacheEntry& entry, const ChangedPage& page);
  static size_t BucketOf(const StoreFile* file, uint32_t number);
  uint8_t IndexOf(const CacheEntry& entry) const;
  void LeaveBucket(const CacheEntry& entry);
  void Disown(CacheEntry& entry);

  CacheEntry* NextFreeEntry();
  Result<CacheEntry*> FindFreeEntry(const StoreFile& requester);
  size_t CountReusable() const;
  Status ParkDirtyPages(size_t most);
  void ReloadParkedPages();

  std::vector<CacheEntry> entries_;
  // The entries that hold a page of each bucket, as a chain of their indexes: the first in the
  // bucket's head, each one's next beside it. An entry whose page is dropped leaves its chain.
  static constexpr size_t kBuckets = 1024;
  static constexpr uint8_t kNoEntry = UINT8_MAX;
  static_assert(kMaxCapacity < kNoEntry, "an entry's index fits a link");
  std::array<uint8_t, kBuckets> bucket_heads_;
  std::vector<uint8_t> next_in_bucket_;
  size_t free_from_ = 0;  // the entries before it were in use when last looked at
  uint64_t use_clock_ = 0;
  uint64_t read_clock_ = 0;
  SwapFile swap_file_;
};

// The page of an open file, from the cache of its handle. No end of the file is tested.
Result<PagePin> GetPage(StoreFile& file, uint32_t number);
Result<PagePin> GetTypedPage(StoreFile& file, uint32_t number, PageClass page_class,
                             uint8_t height = 0);

// Forgets every page of the file, with any changes. Its header must then be loaded again.
void DropFilePages(StoreFile& file);

}  // namespace ko

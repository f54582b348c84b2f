#include "store/pages/page_cache.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <tuple>

#include "store/io/store_file.h"
#include "store/pages/file_pages.h"
#include "store/pages/unsealed_pages.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

bool DefersWrites(const StoreFile& file) { return file.post_office().mode().deferred_writes; }

bool HoldsPage(const CacheEntry& entry, const StoreFile& file, uint32_t number) {
  return entry.file == &file && entry.number == number;
}

PageClass ClassOfImage(const PageImage& image) {
  const bool holds_records =
      LoadU16(image, kPageKindOffset) == static_cast<uint16_t>(PageKind::kRecords);
  return holds_records ? PageClass::kRecords : PageClass::kOtherIndex;
}

// The page where record space ended at the last commit, while the lock holds what was read.
bool IsOldEndPage(const StoreFile& file, uint32_t number) {
  return file.is_locked() && number == PageOfOffset(file.pages().committed_ends.record_space);
}

// For the commit, the old end page as a run read it under the lock, if it passes its check.
void KeepOldEndPage(StoreFile& file, uint32_t number, const PageImage& stored) {
  PageImage page = stored;
  UnsealedPages& memo = file.post_office().unsealed_pages();
  if (memo.Unseal(file.cipher(), FileOffsetOfPage(number), page)) {
    file.pages().old_end_page.Keep(number, page);
  }
}

// A free entry counts as the oldest of all.
template <typename Predicate>
CacheEntry* OldestEntry(std::vector<CacheEntry>& entries, Predicate qualifies) {
  CacheEntry* oldest = nullptr;
  for (CacheEntry& entry : entries) {
    if (entry.is_free()) return &entry;
    if (qualifies(entry) && (oldest == nullptr || entry.last_use < oldest->last_use)) {
      oldest = &entry;
    }
  }
  return oldest;
}

// What taking an entry for another page may choose from. With a free entry, that is all.
struct EntrySurvey {
  CacheEntry* oldest_unpinned = nullptr;
  CacheEntry* oldest_reusable = nullptr;
  size_t reusable = 0;
};

// In one pass, as OldestEntry would find each.
EntrySurvey SurveyEntries(std::vector<CacheEntry>& entries) {
  EntrySurvey survey;
  const auto older = [](const CacheEntry* oldest, const CacheEntry& entry) {
    return oldest == nullptr || entry.last_use < oldest->last_use;
  };
  for (CacheEntry& entry : entries) {
    if (entry.is_free()) return {&entry, &entry, 1};
    if (entry.pins != 0) continue;
    if (older(survey.oldest_unpinned, entry)) survey.oldest_unpinned = &entry;
    if (!entry.is_reusable()) continue;
    ++survey.reusable;
    if (older(survey.oldest_reusable, entry)) survey.oldest_reusable = &entry;
  }
  return survey;
}

}  // namespace

Result<PagePin> PageCache::GetPage(StoreFile& file, uint32_t number, KeyTrust trust) {
  CacheEntry* cached = LookupPage(file, number);
  if (cached != nullptr && cached->sealed && !UnsealReadAhead(*cached)) {
    Disown(*cached);  // read alone, it has the retries and the report that a damaged page needs
    cached = nullptr;
  }
  if (cached != nullptr) {
    cached->last_use = ++use_clock_;
    return PagePin(*cached);
  }
  if (number > kLastPageNumber) return Status::kBadPageNumber;

  KO_ASSIGN_OR_RETURN(CacheEntry* const entry, FindFreeEntry(file));
  // Pinned before it is read, since reporting trouble comes back into the cache.
  PagePin pin(*entry);
  if (const std::optional<ChangedPage> parked = swap_file_.Find(file, number)) {
    KO_RETURN_IF_ERROR(swap_file_.ReadFromSwap(file, number, entry->image));
    InstallParked(*entry, *parked);
  } else {
    KO_RETURN_IF_ERROR(ReadAround(file, number, *entry, trust));
  }
  return pin;
}

Result<PagePin> PageCache::GetPageReadSince(StoreFile& file, uint32_t number, uint64_t time) {
  if (time == 0) return GetPage(file, number);  // every copy will do
  const CacheEntry* cached = LookupPage(file, number);
  if (cached != nullptr && cached->read_at < time && !cached->dirty && !file.is_locked()) {
    DropPage(file, number);
  }
  PagesReadAround& around = file.pages().read_around;
  if (const auto place = around.Find(number); place && place->read_at < time && !file.is_locked()) {
    around.ForgetPages(number, 1);
  }
  return GetPage(file, number);
}

// The pages near one that is read are often read next in the same walk: the nodes of a tree, the
// pieces of a record, the pages after the header. So the read takes in a few before it and more
// after it, below the end that the file's last header named, but only pages that this handle has
// nowhere else, in any state. The page asked for goes into the cache. The others stay as stored
// among the file's pages read around, and come into the cache only once they are asked for, each as
// if it had been read alone at its place in the read; so a page that nobody asks for never takes
// the entry of one that somebody did, nor costs a copy.
Status PageCache::ReadAround(StoreFile& file, uint32_t number, CacheEntry& entry, KeyTrust trust) {
  if (MayReadRuns(file, trust) && TakeReadAround(file, number, entry)) return Status::kOk;
  const PageRange run = RunAround(file, number, trust);
  if (run.count <= 1) {
    KO_RETURN_IF_ERROR(ReadPage(file, file.cipher(), FileOffsetOfPage(number), entry.image, trust));
    InstallRead(entry, file, number);
    return Status::kOk;
  }

  PagesReadAround& around = file.pages().read_around;
  PageRunCopy& room = around.MakeRoom();
  // Held apart while they are read: the report of a read's trouble may come back into the cache.
  auto pages = std::move(room.pages);
  if (pages.size() < run.count) pages.resize(run.count);
  const std::span<PageImage> images = std::span(pages).first(run.count);
  const size_t needed = number - run.first;
  KO_ASSIGN_OR_RETURN(WholePages whole, ReadPageRun(file, run.first, images, needed));
  entry.image = images[needed];
  InstallRead(entry, file, number);
  // One read brings its pages in from the first to the last, while another process may be writing
  // some of them: those nearer the start count as read earlier.
  const uint64_t run_start = read_clock_;
  read_clock_ += run.count;
  entry.read_at = run_start + needed + 1;
  whole[needed] = false;  // installed already
  // The commit takes the old end page as it was read under the lock; so that one is ready.
  for (size_t i = 0; i < run.count; ++i) {
    const uint32_t neighbour = run.first + static_cast<uint32_t>(i);
    if (whole[i] && IsOldEndPage(file, neighbour)) KeepOldEndPage(file, neighbour, images[i]);
  }
  around.ForgetPages(run.first, run.count);  // the other runs' copies are older
  room.pages = std::move(pages);
  room.first_number = run.first;
  room.read_start = run_start;
  room.held.assign(run.count, false);
  for (size_t i = 0; i < run.count; ++i) room.held[i] = whole[i];
  return Status::kOk;
}

// A page that one of the file's last reads around a page brought in comes from that read, whether
// the cache has never held it or has let it go since. One that fails its check is read alone, with
// the retries and the report that it needs.
bool PageCache::TakeReadAround(StoreFile& file, uint32_t number, CacheEntry& entry) {
  PagesReadAround& around = file.pages().read_around;
  const std::optional<PagesReadAround::Place> place = around.Find(number);
  if (!place) return false;
  entry.image = *place->page;
  UnsealedPages& memo = file.post_office().unsealed_pages();
  if (!memo.Unseal(file.cipher(), FileOffsetOfPage(number), entry.image)) {
    around.ForgetPages(number, 1);
    return false;
  }
  InstallRead(entry, file, number);
  entry.read_at = place->read_at;
  return true;
}

void PageCache::OfferStoredPage(StoreFile& file, uint32_t number, const PageImage& stored) {
  if (!MayReadAhead(file, number)) return;
  if (CacheEntry* const spare = SpareEntry(file)) InstallSealed(*spare, file, number, stored);
}

void PageCache::InstallSealed(CacheEntry& entry, StoreFile& file, uint32_t number,
                              const PageImage& stored) {
  entry.image = stored;
  Install(entry, file, number);
  entry.sealed = true;
  entry.last_use = 0;  // the first to go until it is asked for, before any changed page
}

bool PageCache::UnsealReadAhead(CacheEntry& entry) {
  StoreFile& file = *entry.file;
  UnsealedPages& memo = file.post_office().unsealed_pages();
  if (!memo.Unseal(file.cipher(), FileOffsetOfPage(entry.number), entry.image)) return false;
  entry.sealed = false;
  entry.page_class = ClassOfImage(entry.image);
  if (IsOldEndPage(file, entry.number)) file.pages().old_end_page.Keep(entry.number, entry.image);
  return true;
}

// A page as the disk has it. Under the lock nobody else can change it, so the commit may take
// the older bytes of the page where record space ended from here rather than read them again.
void PageCache::InstallRead(CacheEntry& entry, StoreFile& file, uint32_t number) {
  Install(entry, file, number);
  if (IsOldEndPage(file, number)) file.pages().old_end_page.Keep(number, entry.image);
}

// Only under a known key, and while the end that the last header named is of this generation.
bool PageCache::MayReadRuns(const StoreFile& file, KeyTrust trust) {
  return trust == KeyTrust::kKnown && !file.id().is_message_text() &&
         file.pages().ends_generation == file.generation();
}

PageRange PageCache::RunAround(const StoreFile& file, uint32_t number, KeyTrust trust) {
  constexpr uint32_t kMostBefore = 8;
  if (!MayReadRuns(file, trust)) return {number, 1};
  // The header's neighbours must be below the end that the last header named.
  const uint32_t end = file.pages().committed_ends.page_count();
  if (number >= end) return {number, 1};

  PageRange run{number, 1};
  while (run.first > kHeaderPageNumber + 1 && number - run.first < kMostBefore &&
         run.count < kMaxPageRun && MayReadAhead(file, run.first - 1)) {
    --run.first;
    ++run.count;
  }
  while (run.first + run.count < end && run.count < kMaxPageRun &&
         MayReadAhead(file, run.first + run.count)) {
    ++run.count;
  }
  return run;
}

// Only a page that this handle has nowhere, neither cached, changed nor parked, may be read ahead.
bool PageCache::MayReadAhead(const StoreFile& file, uint32_t number) {
  return LookupPage(file, number) == nullptr && !swap_file_.Find(file, number).has_value();
}

// A free entry, or else the oldest that holds an unchanged, unpinned page of another file, emptied
// for the reader's page; null when there is none.
CacheEntry* PageCache::SpareEntry(const StoreFile& reader) {
  if (CacheEntry* const free = NextFreeEntry()) return free;
  CacheEntry* spare = nullptr;
  for (CacheEntry& entry : entries_) {
    if (entry.is_free()) {
      spare = &entry;
      break;
    }
    if (entry.pins != 0 || entry.dirty || entry.file == &reader) continue;
    // A page offered and never asked for was last used at 0; of those the first read goes first.
    if (spare == nullptr ||
        std::tuple(entry.last_use, entry.read_at) < std::tuple(spare->last_use, spare->read_at)) {
      spare = &entry;
    }
  }
  if (spare != nullptr) Disown(*spare);
  return spare;
}

Result<PagePin> PageCache::NewPage(StoreFile& file, uint32_t number, PageKind kind,
                                   uint32_t owner) {
  DropPage(file, number);  // an extension that failed half-way may have made it before
  KO_ASSIGN_OR_RETURN(CacheEntry* const entry, FindFreeEntry(file));
  entry->image = {};
  StoreU16(entry->image, kPageKindOffset, static_cast<uint16_t>(kind));
  Install(*entry, file, number);
  PagePin pin(*entry);
  KO_RETURN_IF_ERROR(pin.SetOwner(owner));
  return pin;
}

void PageCache::DropPage(StoreFile& file, uint32_t number) {
  if (CacheEntry* entry = LookupPage(file, number)) Disown(*entry);
  swap_file_.FreeSwapSlot(file, number);
  file.pages().read_around.ForgetPages(number, 1);
}

void PageCache::DropPages(StoreFile& file) {
  for (CacheEntry& entry : entries_) {
    if (entry.file == &file) Disown(entry);
  }
  file.pages().read_around.Forget();
  swap_file_.FreeSlotsOf(file);
  ReloadParkedPages();
}

std::vector<ChangedPage> PageCache::ChangedPages(const StoreFile& file) const {
  std::vector<const CacheEntry*> cached;
  cached.reserve(entries_.size());
  for (const CacheEntry& entry : entries_) {
    if (entry.file == &file && entry.dirty && !entry.parked) cached.push_back(&entry);
  }
  std::sort(cached.begin(), cached.end(),
            [](const CacheEntry* a, const CacheEntry* b) { return a->last_use > b->last_use; });

  std::vector<ChangedPage> pages;
  pages.reserve(cached.size());
  for (const CacheEntry* entry : cached) {
    pages.push_back({entry->file, entry->number, entry->page_class, entry->height});
  }
  for (const ChangedPage& parked : swap_file_.ParkedPages()) {
    if (parked.file == &file) pages.push_back(parked);
  }
  return pages;
}

Result<ReadBackPages> PageCache::ReadBackParkedPages(StoreFile& file, uint32_t first_new_page) {
  ReadBackPages kept;
  PageImage image;
  for (const ChangedPage& parked : swap_file_.ParkedPages()) {
    if (parked.file != &file || LookupPage(file, parked.number) != nullptr) continue;
    KO_RETURN_IF_ERROR(swap_file_.ReadFromSwap(file, parked.number, image));
    if (parked.number < first_new_page && kept.size() < entries_.size()) {
      kept.emplace(parked.number, image);
    }
  }
  return kept;
}

Status PageCache::CopyChangedPage(StoreFile& file, uint32_t number, PageImage& image) {
  const CacheEntry* entry = LookupPage(file, number);
  if (entry == nullptr) return swap_file_.ReadFromSwap(file, number, image);
  image = entry->image;
  return Status::kOk;
}

void PageCache::MarkWritten(const StoreFile& file, uint32_t number) {
  if (CacheEntry* entry = LookupPage(file, number)) {
    entry->dirty = false;
    entry->parked = false;
  }
  swap_file_.FreeSwapSlot(file, number);
}

void PageCache::DropSwapCopy(CacheEntry& entry) {
  swap_file_.FreeSwapSlot(*entry.file, entry.number);
  entry.parked = false;
}

// From the file's address, which no other open file shares, so that the files of one kind spread.
size_t PageCache::BucketOf(const StoreFile* file, uint32_t number) {
  constexpr uint64_t kMixer = 0x9E3779B97F4A7C15;
  const uint64_t hash = (reinterpret_cast<uintptr_t>(file) ^ (uint64_t{number} * kMixer)) * kMixer;
  return static_cast<size_t>(hash >> 32) % kBuckets;
}

CacheEntry* PageCache::LookupPage(const StoreFile& file, uint32_t number) {
  for (uint8_t index = bucket_heads_[BucketOf(&file, number)]; index != kNoEntry;
       index = next_in_bucket_[index]) {
    if (HoldsPage(entries_[index], file, number)) return &entries_[index];
  }
  return nullptr;
}

void PageCache::Install(CacheEntry& entry, StoreFile& file, uint32_t number) {
  LeaveBucket(entry);
  ++file.pages().piece_epoch;
  entry.file = &file;
  entry.number = number;
  entry.sealed = false;
  entry.page_class = ClassOfImage(entry.image);
  entry.height = 0;
  entry.last_use = ++use_clock_;
  entry.read_at = ++read_clock_;
  uint8_t& head = bucket_heads_[BucketOf(&file, number)];
  next_in_bucket_[IndexOf(entry)] = head;
  head = IndexOf(entry);
}

uint8_t PageCache::IndexOf(const CacheEntry& entry) const {
  return static_cast<uint8_t>(&entry - entries_.data());
}

void PageCache::LeaveBucket(const CacheEntry& entry) {
  if (entry.file == nullptr) return;
  const uint8_t index = IndexOf(entry);
  uint8_t* link = &bucket_heads_[BucketOf(entry.file, entry.number)];
  while (*link != index) link = &next_in_bucket_[*link];
  *link = next_in_bucket_[index];
}

// Whoever has the page pinned can go on reading it; the entry is free once they are done.
void PageCache::Disown(CacheEntry& entry) {
  free_from_ = std::min<size_t>(free_from_, IndexOf(entry));
  LeaveBucket(entry);
  entry.file = nullptr;
  entry.dirty = false;
  entry.parked = false;
  entry.last_use = 0;
}

void PageCache::InstallParked(CacheEntry& entry, const ChangedPage& page) {
  Install(entry, *page.file, page.number);
  entry.page_class = page.page_class;
  entry.height = page.height;
  entry.dirty = true;
  entry.parked = true;
}

// Entries are taken from the front, so that only one emptied since lies before `free_from_`. One
// whose last pin went after it was emptied may lie there unnoticed, but a survey finds it.
CacheEntry* PageCache::NextFreeEntry() {
  for (; free_from_ < entries_.size(); ++free_from_) {
    if (entries_[free_from_].is_free()) return &entries_[free_from_++];
  }
  return nullptr;
}

Result<CacheEntry*> PageCache::FindFreeEntry(const StoreFile& requester) {
  if (CacheEntry* const free = NextFreeEntry()) return free;
  const EntrySurvey survey = SurveyEntries(entries_);
  CacheEntry* entry = survey.oldest_unpinned;
  if (entry != nullptr && !entry->is_free() && DefersWrites(requester)) {
    entry = survey.oldest_reusable;
    // Parking half the cache at once keeps it from recurring with every page.
    if (survey.reusable < entries_.size() / 4) {
      if (!IsOk(ParkDirtyPages(entries_.size() / 2))) return Status::kSwapFailed;
      entry = OldestEntry(entries_, [](const CacheEntry& e) { return e.is_reusable(); });
    }
  }
  if (entry == nullptr) return Status::kCacheFull;

  if (!entry->is_reusable()) {
    KO_RETURN_IF_ERROR(WriteFilePage(*entry->file, entry->number, entry->image));
  }
  Disown(*entry);
  return entry;
}

size_t PageCache::CountReusable() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const CacheEntry& e) { return e.is_reusable(); }));
}

Status PageCache::ParkDirtyPages(size_t most) {
  std::vector<CacheEntry*> unsaved;
  for (CacheEntry& entry : entries_) {
    if (entry.pins == 0 && !entry.is_reusable()) unsaved.push_back(&entry);
  }
  std::sort(unsaved.begin(), unsaved.end(),
            [](const CacheEntry* a, const CacheEntry* b) { return a->last_use < b->last_use; });
  unsaved.resize(std::min(unsaved.size(), most));

  for (CacheEntry* entry : unsaved) {
    const ChangedPage page{entry->file, entry->number, entry->page_class, entry->height};
    KO_RETURN_IF_ERROR(swap_file_.WriteToSwap(page, entry->image));
    entry->parked = true;
  }
  return Status::kOk;
}

// Does without the swap file once all that is parked in it fits into the cache again.
void PageCache::ReloadParkedPages() {
  if (swap_file_.size() == 0 || swap_file_.size() > CountReusable()) return;
  for (const ChangedPage& page : swap_file_.ParkedPages()) {
    CacheEntry* entry = LookupPage(*page.file, page.number);
    if (entry == nullptr) {
      entry = OldestEntry(entries_, [](const CacheEntry& e) { return e.is_reusable(); });
      if (entry == nullptr) return;
      Disown(*entry);
      // A page that cannot be read stays parked, for whoever needs it to read, try again and
      // report. A report here could poison the handle, and so come back into this.
      if (!swap_file_.TryReadFromSwap(*page.file, page.number, entry->image)) return;
      InstallParked(*entry, page);
    }
    DropSwapCopy(*entry);
  }
}

Result<PagePin> GetPage(StoreFile& file, uint32_t number) {
  return file.post_office().page_cache().GetPage(file, number);
}

Result<PagePin> GetTypedPage(StoreFile& file, uint32_t number, PageClass page_class,
                             uint8_t height) {
  KO_ASSIGN_OR_RETURN(PagePin page, GetPage(file, number));
  page.set_class(page_class, height);
  return page;
}

void DropFilePages(StoreFile& file) {
  FilePages& pages = file.pages();
  pages.header.UnpinPage();
  pages.ends = pages.committed_ends;
  pages.text_position.reset();
  pages.text_ahead.Forget();
  file.post_office().NoteViewChange();
  pages.old_end_page.Forget();
  file.post_office().page_cache().DropPages(file);
}

}  // namespace ko

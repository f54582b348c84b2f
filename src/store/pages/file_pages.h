// What the page layer keeps for each open store file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/bytes.h"
#include "platform/uncleared_allocator.h"
#include "store/pages/page_layout.h"
#include "store/pages/page_pin.h"

namespace ko {

// Record space and page space share the logical space, a page at a time. Each ends where its last
// allocation ends.
struct SpaceEnds {
  uint32_t page_count() const { return PagesFor(std::max(record_space, page_space)); }

  uint32_t record_space = 0;
  uint32_t page_space = 0;
};

// The page in which the last read of message text stopped, kept for a read that goes on from there.
// Only its front is deciphered, as far as a read has needed; the rest is deciphered from the
// stored copy when a read needs it.
struct TextReadPosition {
  uint32_t offset = 0;
  PageImage page{};
  size_t plain_size = 0;
  PageImage stored{};
};

// Where the last writes of message text went while each went on from where the one before stopped,
// up to a transfer's worth. Their pages wait in the file's room for a run, and are written when a
// write goes elsewhere or past them, before the file is read, and when write access ends: so a text
// given in pieces goes to the file in one transfer, and a page that several writes fill is written
// once. Bytes from `begin` to `end` are the writer's; the rest of the first and the last page come
// from the stored pages when they are written.
struct PendingText {
  uint32_t owner = 0;
  uint32_t begin = 0;  // offsets in the file's logical space
  uint32_t end = 0;
};

// Pages read ahead of a walk that is likely to want them, as they are stored. The buffer stays for
// the next ones.
struct PagesAhead {
  bool Holds(uint32_t number, size_t count) const {
    return held != 0 && number >= first_number &&
           size_t{number - first_number} + count <= held / kPageSize;
  }
  ByteView Pages(uint32_t number, size_t count) const {
    return ByteView(buffer).subspan(size_t{number - first_number} * kPageSize, count * kPageSize);
  }
  // Room for so many pages from that one on, to be read into, of which none is held yet.
  MutableByteView Refill(uint32_t number, size_t count) {
    first_number = number;
    held = 0;
    if (buffer.size() < count * kPageSize) buffer.resize(count * kPageSize);
    return MutableByteView(buffer).first(count * kPageSize);
  }
  void Forget() { held = 0; }

  uint32_t first_number = 0;
  size_t held = 0;  // bytes, in whole pages
  Bytes buffer;
  uint64_t stamp = 0;  // what the handle counted, when they were read, of what makes them too old
};

// One page of a file as the disk has it.
class StoredPageCopy {
 public:
  void Keep(uint32_t number, const PageImage& image) { copy_ = Copy{number, image}; }
  // After a write of the page that went through, so that the copy stays true. One that failed
  // leaves the page unknown: ForgetPage.
  void Update(uint32_t number, const PageImage& image) {
    if (copy_ && copy_->number == number) copy_->image = image;
  }
  void ForgetPage(uint32_t number) {
    if (copy_ && copy_->number == number) copy_.reset();
  }
  void Forget() { copy_.reset(); }
  const PageImage* Find(uint32_t number) const {
    return copy_ && copy_->number == number ? &copy_->image : nullptr;
  }

 private:
  struct Copy {
    uint32_t number = 0;
    PageImage image{};
  };
  std::optional<Copy> copy_;
};

// The pages of one read around a page, as stored. A read around takes in only pages that the handle
// has nowhere else, so each stands for a read from the file until the handle writes it or drops it.
struct PageRunCopy {
  // Where the run holds the page, if it still stands.
  std::optional<size_t> Find(uint32_t number) const {
    if (number < first_number) return std::nullopt;
    const size_t at = number - first_number;
    if (at >= held.size() || !held[at]) return std::nullopt;
    return at;
  }
  void ForgetPages(uint32_t first, size_t count) {
    const uint64_t start = std::max<uint64_t>(first, first_number);
    const uint64_t end = std::min<uint64_t>(uint64_t{first} + count, first_number + held.size());
    for (uint64_t number = start; number < end; ++number) {
      held[static_cast<size_t>(number - first_number)] = false;  // within the run, so it fits
    }
  }
  // The room for the run's pages stays, for the next.
  void Forget() { held.clear(); }

  uint32_t first_number = 0;
  // Only the pages that a read brought in whole are held, so new room need not be cleared.
  std::vector<PageImage, UnclearedAllocator<PageImage>> pages;
  std::vector<bool> held;   // by place in the run
  uint64_t read_start = 0;  // the cache's read clock before the run was read
};

// The file's last reads around a page, for the reads of their pages that follow: the cache takes a
// page from here when it is first asked for, and again once it has let the page go. A walk often
// goes back and forth between parts of a file, the nodes of a tree or two and the records that they
// lead to, and each keeps its own.
struct PagesReadAround {
  static constexpr size_t kRuns = 6;

  struct Place {
    const PageImage* page;
    uint64_t read_at;  // when the page cache read it: see PageCache::GetPageReadSince
  };
  std::optional<Place> Find(uint32_t number) const {
    for (const PageRunCopy& run : runs) {
      if (const std::optional<size_t> at = run.Find(number)) {
        return Place{.page = &run.pages[*at], .read_at = run.read_start + *at + 1};
      }
    }
    return std::nullopt;
  }
  void ForgetPages(uint32_t first, size_t count) {
    for (PageRunCopy& run : runs) run.ForgetPages(first, count);
  }
  void Forget() {
    for (PageRunCopy& run : runs) run.Forget();
  }
  // The room for a new run: the oldest one's, forgotten.
  PageRunCopy& MakeRoom() {
    PageRunCopy& oldest = *std::min_element(
        runs.begin(), runs.end(),
        [](const PageRunCopy& a, const PageRunCopy& b) { return a.read_start < b.read_start; });
    oldest.Forget();
    return oldest;
  }

  std::array<PageRunCopy, kRuns> runs;
};

struct FilePages {
  PagePin header;  // page 0; empty from DropFilePages until LoadHeader
  // Counts the pages of the file that came into the cache, and the records that grew. Until it
  // moves, every record piece reads as it did, but for the entries written into it.
  uint64_t piece_epoch = 0;
  SpaceEnds ends;
  SpaceEnds committed_ends;
  // The generation whose header gave `committed_ends`: the pages that its file surely holds.
  std::optional<uint8_t> ends_generation;

  // While the file is locked: the page in which record space ended at the last commit, as read or
  // written under the lock. The commit takes that page's older bytes from here.
  StoredPageCopy old_end_page;
  PagesReadAround read_around;

  // As LoadHeader found them.
  uint32_t header_flags = 0;
  uint32_t schema_counter = 0;

  // The text file only.
  uint32_t text_access_depth = 0;
  std::optional<TextReadPosition> text_position;
  std::optional<PendingText> pending_text;  // only while write access is held
  // Text pages, with the handle's view of the other files when they were read. They serve only
  // while that is unchanged: a message that an entry or record seen since names may have been
  // written after them.
  PagesAhead text_ahead;
  Bytes text_run;                // room for the pages of one transfer, and the pending text
  uint32_t text_read_start = 0;  // the first page of the last read from the file
  // How many pages the file held when this handle last looked, at least.
  uint32_t text_pages_held = 0;
};

}  // namespace ko

#include "store/pages/commit.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "store/io/file_events.h"
#include "store/io/file_lock.h"
#include "store/io/generations.h"
#include "store/io/store_file.h"
#include "store/pages/file_pages.h"
#include "store/pages/header_page.h"
#include "store/pages/page_cache.h"
#include "store/pages/page_transfer.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// A file's changed pages, by the stage of the commit that writes them.
struct CommitPlan {
  std::vector<uint32_t> appended;  // ascending
  bool header = false;
  std::vector<uint32_t> rewritten;  // records, and then the nodes that lead to them, top down
  ReadBackPages read_back;          // some of the rewritten ones, which the cache no longer has
};

// A node that splits in its own page keeps its lower keys and hands the others to a new page, which
// only its parent's new copy leads to; and that parent may in turn hand the node to a new page of
// its own. So whoever reads a node as this commit leaves it must find the nodes above it so as
// well: those nearer the root go first, whatever order the changes came in.
CommitPlan PlanCommit(std::vector<ChangedPage> changed, uint32_t old_page_count) {
  std::stable_sort(changed.begin(), changed.end(), [](const ChangedPage& a, const ChangedPage& b) {
    return a.page_class != b.page_class ? a.page_class < b.page_class : a.height > b.height;
  });
  CommitPlan plan;
  plan.appended.reserve(changed.size());
  plan.rewritten.reserve(changed.size());
  for (const ChangedPage& page : changed) {
    if (page.number == kHeaderPageNumber) {
      plan.header = true;
    } else {
      (page.number >= old_page_count ? plan.appended : plan.rewritten).push_back(page.number);
    }
  }
  std::sort(plan.appended.begin(), plan.appended.end());
  return plan;
}

Status CopyPageToWrite(StoreFile& file, PageCache& cache, const CommitPlan& plan, uint32_t number,
                       PageImage& image) {
  if (const auto found = plan.read_back.find(number); found != plan.read_back.end()) {
    image = found->second;
    return Status::kOk;
  }
  return cache.CopyChangedPage(file, number, image);
}

// Writes the pages in the order given, each run of them that follow each other in the file in one
// transfer. A run is written from its first page up, so no page reaches the file before one that
// was given before it. The writes are read back together when Settle is asked, and only then does
// a page count as written.
class RunWriter {
 public:
  static constexpr size_t kMostPages = 16;
  // Written and not yet read back; with as many, the next run settles them first.
  static constexpr size_t kMostUnsettled = 64;

  RunWriter(StoreFile& file, PageCache& cache) : file_(file), cache_(cache), batch_(file) {}

  // Makes room for the pages of the commit, or for as many as are ever written before a Settle.
  void Expect(size_t pages) {
    const size_t most = std::min(pages, kMostUnsettled + kMostPages);
    batch_.Expect(most);
    unsettled_whole_.reserve(most);
  }

  // Where the page's bytes go, after those of the run so far. A page that is only partly written
  // stays changed.
  Result<PageImage*> Add(uint32_t number, bool whole = true) {
    if (count_ > 0 && (number != numbers_[count_ - 1] + 1 || count_ == kMostPages)) {
      KO_RETURN_IF_ERROR(WriteRun());
    }
    numbers_[count_] = number;
    whole_[count_] = whole;
    return &images_[count_++];
  }

  // Writes what is left and reads back all that was written. The first failure that the retries do
  // not cure ends the commit, with the pages not yet settled still changed.
  Status Settle() {
    KO_RETURN_IF_ERROR(WriteRun());
    return VerifyWritten();
  }

 private:
  Status WriteRun() {
    if (count_ == 0) return Status::kOk;
    const std::span<const uint32_t> numbers = std::span(numbers_).first(count_);
    const bool again = std::ranges::any_of(numbers, [&](uint32_t n) { return batch_.Holds(n); });
    if (again || batch_.pages() >= kMostUnsettled) KO_RETURN_IF_ERROR(VerifyWritten());
    const Status written = batch_.Write(numbers_[0], std::span(images_).first(count_));
    unsettled_whole_.insert(unsettled_whole_.end(), whole_.begin(), whole_.begin() + count_);
    count_ = 0;
    // A failure is tried again at once, so that nothing after it is written first.
    return IsOk(written) ? Status::kOk : VerifyWritten();
  }

  Status VerifyWritten() {
    FilePages& pages = file_.pages();
    size_t settled = 0;
    const Status status = batch_.Verify([&](uint32_t number, const PageImage& image) {
      if (unsettled_whole_[settled++]) cache_.MarkWritten(file_, number);
      // Once the header is written it takes the new space in.
      if (number == kHeaderPageNumber) pages.committed_ends = pages.ends;
      // For the next commit under the same lock.
      if (number == PageOfOffset(pages.ends.record_space)) pages.old_end_page.Keep(number, image);
    });
    unsettled_whole_.clear();
    return status;
  }

  StoreFile& file_;
  PageCache& cache_;
  PageWriteBatch batch_;
  std::vector<bool> unsettled_whole_;
  size_t count_ = 0;
  std::array<uint32_t, kMostPages> numbers_{};
  std::array<bool, kMostPages> whole_{};
  std::array<PageImage, kMostPages> images_{};
};

// Adds what was added to the page in which record space used to end, but none of the changes to
// its older bytes, which could point into space that the header does not cover yet. Those come
// from the page as the disk has it: as it was read or written under the lock, or else read again.
Status AddAppendedTail(StoreFile& file, PageCache& cache, CommitPlan& plan, RunWriter& writer) {
  const uint32_t old_end = file.pages().committed_ends.record_space;
  const uint32_t number = PageOfOffset(old_end);
  const auto listed = std::find(plan.rewritten.begin(), plan.rewritten.end(), number);
  // Page 0 is not listed. Its tail is written with the header, and that is one transfer.
  if (old_end == file.pages().ends.record_space || PositionInBody(old_end) == 0 ||
      listed == plan.rewritten.end()) {
    return Status::kOk;
  }

  PageImage current;
  PageImage composite;
  KO_RETURN_IF_ERROR(CopyPageToWrite(file, cache, plan, number, current));
  if (const PageImage* stored = file.pages().old_end_page.Find(number)) {
    composite = *stored;
  } else {
    KO_RETURN_IF_ERROR(ReadPage(file, file.cipher(), FileOffsetOfPage(number), composite));
  }
  const uint32_t tail = kPageBodyOffset + PositionInBody(old_end);
  CopyBytes(ByteView(current).subspan(tail), MutableByteView(composite).subspan(tail));

  const bool whole = std::equal(current.begin() + kPageKindOffset, current.end(),
                                composite.begin() + kPageKindOffset);
  if (whole) plan.rewritten.erase(listed);
  KO_ASSIGN_OR_RETURN(PageImage* const image, writer.Add(number, whole));
  *image = composite;
  return Status::kOk;
}

Status AddChangedPage(StoreFile& file, PageCache& cache, const CommitPlan& plan, uint32_t number,
                      RunWriter& writer) {
  KO_ASSIGN_OR_RETURN(PageImage* const image, writer.Add(number));
  return CopyPageToWrite(file, cache, plan, number, *image);
}

Status LoadCurrentGeneration(StoreFile& file) {
  const uint8_t start_generation = file.generation();
  for (;;) {
    const Status loaded = LoadHeader(file);
    // A locked file is the current generation, and to leave it would be to lose the lock.
    if (file.is_locked() || file.id() == kMailboxTemplateFile) return loaded;
    if (IsOk(loaded) && !IsSuperseded(file)) return Status::kOk;
    KO_RETURN_IF_ERROR(StepGeneration(file, start_generation));
  }
}

}  // namespace

// New bytes go first, then the header that takes them in, and last the changes to old pages. So a
// reader never follows a pointer into space that is not written, and until the header is written
// the file is as it was. After it every other page must follow, so the pages that only the swap
// file holds are read back before the first write, and a swap file that fails leaves the file as it
// was. Of the old pages among them memory keeps as many as the cache has entries; the rest are read
// once more as they are written, which only a swap file that breaks in between can stop. Pages that
// follow each other both in this order and in the file are written in one transfer. The new bytes
// are read back before the header goes, and the header and the old pages at the end; those near
// each other in the file in one read.
Status CommitStoreFile(StoreFile& file) {
  if (file.post_office().poisoned()) {
    ThrowAwayChanges(file);
    return Status::kDamaged;
  }
  PageCache& cache = file.post_office().page_cache();
  FilePages& pages = file.pages();
  const uint32_t old_page_count = pages.committed_ends.page_count();
  CommitPlan plan = PlanCommit(cache.ChangedPages(file), old_page_count);
  KO_ASSIGN_OR_RETURN(plan.read_back, cache.ReadBackParkedPages(file, old_page_count));

  RunWriter writer(file, cache);
  // The header, and the page where record space used to end, may come in besides.
  writer.Expect(plan.appended.size() + plan.rewritten.size() + 2);
  KO_RETURN_IF_ERROR(AddAppendedTail(file, cache, plan, writer));
  for (const uint32_t page : plan.appended) {
    KO_RETURN_IF_ERROR(AddChangedPage(file, cache, plan, page, writer));
  }
  KO_RETURN_IF_ERROR(writer.Settle());
  if (plan.header) {
    KO_RETURN_IF_ERROR(AddChangedPage(file, cache, plan, kHeaderPageNumber, writer));
  } else {
    pages.committed_ends = pages.ends;
  }
  for (const uint32_t page : plan.rewritten) {
    KO_RETURN_IF_ERROR(AddChangedPage(file, cache, plan, page, writer));
  }
  return writer.Settle();
}

Status DiscardStoreFileChanges(StoreFile& file, AfterDiscard after) {
  if (!file.is_locked()) {
    OnRefresh(file);  // nothing is changed, so the records are still where they were
  } else if (after == AfterDiscard::kLeaveLockLevel) {
    return AbandonFileLock(file);
  } else if (!file.post_office().page_cache().ChangedPages(file).empty()) {
    VoidBracket(file);  // the changes are lost, and the unlock must not answer as if it wrote them
  } else {
    ThrowAwayChanges(file);
  }
  return file.id().is_message_text() ? Status::kOk : LoadCurrentGeneration(file);
}

}  // namespace ko

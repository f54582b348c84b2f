#include "store/pages/page_transfer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "store/io/io_handle.h"
#include "store/io/store_file.h"
#include "store/io/trouble_log.h"
#include "store/pages/check_value.h"
#include "store/pages/unsealed_pages.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// How one attempt at a transfer went.
struct TransferAttempt {
  Status status = Status::kOk;
  TroubleEvent event = TroubleEvent::kNone;
};

// The transfer moves bytes through `io`, which pauses between attempts. Its trouble is reported as
// trouble with `file` at `file_offset`, and the report may close `io`. An attempt that already
// failed, as part of a larger transfer, counts as the first.
template <typename Transfer>
Status RetryTransfer(StoreFile& file, IoHandle& io, uint32_t file_offset, KeyTrust trust,
                     Transfer transfer, TransferAttempt failed = {}) {
  Trouble trouble{.offset = file_offset, .count = 0};
  TransferAttempt attempt = IsOk(failed.status) ? transfer() : failed;
  while (attempt.status != Status::kOk) {
    trouble.event = attempt.event;
    if (++trouble.count == PostOfficeHandle::kRetryCount) break;
    IoPause(io);
    attempt = transfer();
  }
  if (trouble.count > 0 && trust == KeyTrust::kKnown) {
    trouble.severity = IsOk(attempt.status) ? TroubleSeverity::kWarning : TroubleSeverity::kError;
    ReportFileTrouble(file, trouble);
  }
  return attempt.status;
}

// A page of a store file goes through the handle's memo of unsealed pages; a parked copy in the
// swap file, which lies at another place, does not.
TransferAttempt TryCheckedRead(IoHandle& io, UnsealedPages* memo, const CipherState& cipher,
                               uint32_t file_offset, PageImage& page) {
  const Result<size_t> count = IoRead(io, page, file_offset);
  if (!count.ok()) return {count.status(), TroubleEvent::kRead};
  const bool sound =
      *count == page.size() && (memo != nullptr ? memo->Unseal(cipher, file_offset, page)
                                                : UnsealPage(cipher, file_offset, page));
  if (!sound) return {Status::kDamaged, TroubleEvent::kReadCrc};
  return {};
}

// One read of the whole run; the attempt fails only when the needed page is not sound.
TransferAttempt TryRunRead(StoreFile& file, uint32_t file_offset, std::span<PageImage> pages,
                           size_t needed, WholePages& whole) {
  static_assert(sizeof(PageImage) == kPageSize, "a run of pages lies in one buffer");
  const MutableByteView bytes(pages.front().data(), pages.size() * kPageSize);
  const Result<size_t> count = IoRead(file.io(), bytes, file_offset);
  if (!count.ok()) return {count.status(), TroubleEvent::kRead};
  file.post_office().NoteViewChange();
  for (size_t i = 0; i < *count / kPageSize; ++i) whole[i] = true;
  const uint32_t needed_offset = file_offset + static_cast<uint32_t>(needed * kPageSize);
  if (!whole[needed] ||
      !file.post_office().unsealed_pages().Unseal(file.cipher(), needed_offset, pages[needed])) {
    return {Status::kDamaged, TroubleEvent::kReadCrc};
  }
  return {};
}

// Answers in `whole` how many pages the file had.
TransferAttempt TrySealedTextRead(StoreFile& file, uint32_t file_offset, MutableByteView pages,
                                  size_t& whole) {
  const Result<size_t> count = IoRead(file.io(), pages, file_offset);
  if (!count.ok()) return {count.status(), TroubleEvent::kRead};
  whole = *count / kPageSize;
  const MutableByteView missing = pages.subspan(whole * kPageSize);
  std::fill(missing.begin(), missing.end(), 0);
  return {};
}

TransferAttempt TryWrite(IoHandle& io, uint32_t file_offset, ByteView pages) {
  return {IoWrite(io, pages, file_offset), TroubleEvent::kWrite};
}

// Writes sealed pages and reads them back into `stored`, which is as large.
TransferAttempt TryVerifiedWrite(IoHandle& io, uint32_t file_offset, ByteView pages,
                                 MutableByteView stored) {
  if (const TransferAttempt write = TryWrite(io, file_offset, pages); !IsOk(write.status)) {
    return write;
  }
  const Result<size_t> count = IoRead(io, stored, file_offset);
  if (!count.ok()) return {count.status(), TroubleEvent::kVerify};
  if (*count < pages.size() || !std::equal(pages.begin(), pages.end(), stored.begin())) {
    return {Status::kDamaged, TroubleEvent::kVerifyCrc};
  }
  return {};
}

Status WritePageAfter(StoreFile& file, const CipherState& cipher, uint32_t file_offset,
                      const PageImage& page, TransferAttempt failed) {
  PageImage plain = page;
  SetPageCheckValue(plain);
  PageImage sealed = plain;
  UnsealedPages& memo = file.post_office().unsealed_pages();
  memo.Seal(cipher, file_offset, sealed);
  PageImage stored;
  KO_RETURN_IF_ERROR(RetryTransfer(
      file, file.io(), file_offset, KeyTrust::kKnown,
      [&] { return TryVerifiedWrite(file.io(), file_offset, sealed, stored); }, failed));
  memo.Remember(cipher, file_offset, plain, sealed);
  return Status::kOk;
}

}  // namespace

void SealPage(const CipherState& cipher, uint32_t file_offset, MutableByteView page) {
  SetPageCheckValue(page);
  EncryptBuffer(cipher, page, file_offset);
}

bool UnsealPage(const CipherState& cipher, uint32_t file_offset, MutableByteView page) {
  DecryptBuffer(cipher, page, file_offset);
  return VerifyPageCheckValue(page);
}

Status ReadPage(StoreFile& file, const CipherState& cipher, uint32_t file_offset, PageImage& page,
                KeyTrust trust) {
  return RetryTransfer(file, file.io(), file_offset, trust, [&] {
    file.post_office().NoteViewChange();
    return TryCheckedRead(file.io(), &file.post_office().unsealed_pages(), cipher, file_offset,
                          page);
  });
}

Status ReadPageAndNext(StoreFile& file, const CipherState& cipher, uint32_t file_offset,
                       PageImage& page, std::optional<PageImage>& next) {
  next.reset();
  UnsealedPages& memo = file.post_office().unsealed_pages();
  bool first_attempt = true;
  return RetryTransfer(file, file.io(), file_offset, KeyTrust::kKnown, [&] {
    file.post_office().NoteViewChange();
    if (!std::exchange(first_attempt, false)) {
      return TryCheckedRead(file.io(), &memo, cipher, file_offset, page);
    }
    std::array<PageImage, 2> pages;
    const MutableByteView bytes(pages.front().data(), pages.size() * kPageSize);
    const Result<size_t> count = IoRead(file.io(), bytes, file_offset);
    if (!count.ok()) return TransferAttempt{count.status(), TroubleEvent::kRead};
    if (*count < kPageSize || !memo.Unseal(cipher, file_offset, pages[0])) {
      return TransferAttempt{Status::kDamaged, TroubleEvent::kReadCrc};
    }
    page = pages[0];
    if (*count == bytes.size()) next = pages[1];
    return TransferAttempt{};
  });
}

Result<WholePages> ReadPageRun(StoreFile& file, uint32_t first_number, std::span<PageImage> pages,
                               size_t needed) {
  const uint32_t needed_offset = FileOffsetOfPage(first_number + static_cast<uint32_t>(needed));
  WholePages whole;
  bool first_attempt = true;
  KO_RETURN_IF_ERROR(RetryTransfer(file, file.io(), needed_offset, KeyTrust::kKnown, [&] {
    if (std::exchange(first_attempt, false)) {
      return TryRunRead(file, FileOffsetOfPage(first_number), pages, needed, whole);
    }
    whole.reset();  // the rest of the run came from an attempt that failed
    file.post_office().NoteViewChange();
    const TransferAttempt alone = TryCheckedRead(file.io(), &file.post_office().unsealed_pages(),
                                                 file.cipher(), needed_offset, pages[needed]);
    whole[needed] = IsOk(alone.status);
    return alone;
  }));
  return whole;
}

Status ReadParkedPage(StoreFile& file, uint32_t number, IoHandle& swap, const CipherState& cipher,
                      uint32_t slot_offset, PageImage& page) {
  return RetryTransfer(file, swap, FileOffsetOfPage(number), KeyTrust::kKnown,
                       [&] { return TryCheckedRead(swap, nullptr, cipher, slot_offset, page); });
}

Status WritePage(StoreFile& file, const CipherState& cipher, uint32_t file_offset,
                 const PageImage& page) {
  return WritePageAfter(file, cipher, file_offset, page, {});
}

Status WriteFilePage(StoreFile& file, uint32_t number, const PageImage& page) {
  file.pages().read_around.ForgetPages(number, 1);
  const Status written = WritePage(file, file.cipher(), FileOffsetOfPage(number), page);
  if (IsOk(written)) {
    file.pages().old_end_page.Update(number, page);
  } else {
    file.pages().old_end_page.ForgetPage(number);
  }
  return written;
}

void PageWriteBatch::Expect(size_t pages) {
  runs_.reserve(pages);
  numbers_.reserve(pages);
  plain_.reserve(pages);
  sealed_.reserve(pages * kPageSize);
}

Status PageWriteBatch::Write(uint32_t first_number, std::span<const PageImage> pages) {
  file_.pages().read_around.ForgetPages(first_number, pages.size());
  Run& run = runs_.emplace_back(Run{.first = plain_.size(), .count = pages.size()});
  const size_t sealed_start = sealed_.size();
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto number = static_cast<uint32_t>(first_number + i);
    numbers_.push_back(number);
    PageImage& plain = plain_.emplace_back(pages[i]);
    SetPageCheckValue(plain);
    sealed_.insert(sealed_.end(), plain.begin(), plain.end());
    file_.pages().old_end_page.Update(number, pages[i]);
  }
  const MutableByteView sealed = MutableByteView(sealed_).subspan(sealed_start);
  const uint32_t file_offset = FileOffsetOfPage(first_number);
  file_.post_office().unsealed_pages().Seal(file_.cipher(), file_offset, sealed);
  const TransferAttempt written = TryWrite(file_.io(), file_offset, sealed);
  run.status = written.status;
  run.event = written.event;
  return written.status;
}

bool PageWriteBatch::Holds(uint32_t number) const {
  return std::find(numbers_.begin(), numbers_.end(), number) != numbers_.end();
}

uint32_t PageWriteBatch::FileOffset(size_t page) const { return FileOffsetOfPage(numbers_[page]); }

// Runs in ascending order go back in one read for as long as it stays within the pages of a read
// run, since a read of that size takes about as long as one of a page.
void PageWriteBatch::ReadBack() {
  std::vector<Run*> written;
  written.reserve(runs_.size());
  for (Run& run : runs_) {
    if (IsOk(run.status)) written.push_back(&run);
  }
  std::sort(written.begin(), written.end(),
            [this](const Run* a, const Run* b) { return numbers_[a->first] < numbers_[b->first]; });
  const auto end_of = [this](const Run* run) {
    return static_cast<uint32_t>(numbers_[run->first] + run->count);
  };
  for (auto group = written.begin(); group != written.end();) {
    const uint32_t first_number = numbers_[(*group)->first];
    uint32_t end_number = end_of(*group);
    auto next = std::next(group);
    for (; next != written.end() && end_of(*next) - first_number <= kMaxPageRun; ++next) {
      end_number = std::max(end_number, end_of(*next));
    }
    // Not cleared first, since only the bytes that the read answers for are compared.
    const size_t size = size_t{end_number - first_number} * kPageSize;
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size);
    const ByteView stored(buffer.get(), size);
    const Result<size_t> count =
        IoRead(file_.io(), MutableByteView(buffer.get(), size), FileOffsetOfPage(first_number));
    for (; group != next; ++group) {
      Run& run = **group;
      if (!count.ok()) {
        run.status = count.status();
        run.event = TroubleEvent::kVerify;
        continue;
      }
      const size_t at = size_t{numbers_[run.first] - first_number} * kPageSize;
      const size_t length = run.count * kPageSize;
      const ByteView sealed = ByteView(sealed_).subspan(run.first * kPageSize, length);
      if (*count < at + length ||
          !std::ranges::equal(sealed, ByteView(stored).subspan(at, length))) {
        run.status = Status::kDamaged;
        run.event = TroubleEvent::kVerifyCrc;
      }
    }
  }
}

Status PageWriteBatch::Verify(const SettledPage& settled) {
  ReadBack();
  UnsealedPages& memo = file_.post_office().unsealed_pages();
  Status status = Status::kOk;
  for (const Run& run : runs_) {
    if (!IsOk(run.status)) {
      status = Repeat(run, settled);
      if (!IsOk(status)) break;
      continue;
    }
    for (size_t page = run.first; page < run.first + run.count; ++page) {
      PageImage sealed;
      CopyBytes(ByteView(sealed_).subspan(page * kPageSize, kPageSize), sealed);
      memo.Remember(file_.cipher(), FileOffset(page), plain_[page], sealed);
      settled(numbers_[page], plain_[page]);
    }
  }
  runs_.clear();
  numbers_.clear();
  plain_.clear();
  sealed_.clear();
  return status;
}

// After the first page, which takes the run's failure as its own first attempt and reports it if a
// retry cures it, the others go on as usual.
Status PageWriteBatch::Repeat(const Run& run, const SettledPage& settled) {
  for (size_t page = run.first; page < run.first + run.count; ++page) {
    const TransferAttempt failed =
        page == run.first ? TransferAttempt{run.status, run.event} : TransferAttempt{};
    const Status status =
        WritePageAfter(file_, file_.cipher(), FileOffset(page), plain_[page], failed);
    if (!IsOk(status)) {
      file_.pages().old_end_page.Forget();  // the run may have reached those after it too
      return status;
    }
    settled(numbers_[page], plain_[page]);
  }
  return Status::kOk;
}

Status ReadTextPages(StoreFile& file, uint32_t first_number, MutableByteView pages) {
  KO_ASSIGN_OR_RETURN(const size_t whole, ReadSealedTextPages(file, first_number, pages));
  DecryptBuffer(file.cipher(), pages.first(whole * kPageSize), FileOffsetOfPage(first_number),
                file.post_office().cipher_workers());
  return Status::kOk;
}

Result<size_t> ReadSealedTextPages(StoreFile& file, uint32_t first_number, MutableByteView pages) {
  const uint32_t file_offset = FileOffsetOfPage(first_number);
  size_t whole = 0;
  KO_RETURN_IF_ERROR(RetryTransfer(file, file.io(), file_offset, KeyTrust::kKnown, [&] {
    return TrySealedTextRead(file, file_offset, pages, whole);
  }));
  return whole;
}

Status WriteTextPages(StoreFile& file, uint32_t first_number, MutableByteView pages) {
  const uint32_t file_offset = FileOffsetOfPage(first_number);
  EncryptBuffer(file.cipher(), pages, file_offset, file.post_office().cipher_workers());
  return RetryTransfer(file, file.io(), file_offset, KeyTrust::kKnown,
                       [&] { return TryWrite(file.io(), file_offset, pages); });
}

}  // namespace ko

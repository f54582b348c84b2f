// Moving pages between memory and a store file. A transfer that fails is tried again, up to 20
// times, and then reported: as a warning if a retry cured it, otherwise as an error, which as a
// rule poisons the handle.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/bytes.h"
#include "store/io/trouble_event.h"
#include "store/pages/cipher.h"
#include "store/pages/page_layout.h"
#include "store/status.h"

namespace ko {

class StoreFile;
struct IoHandle;

// Under a key that is only being tried, a page that fails its check is no trouble to report.
enum class KeyTrust : uint8_t { kKnown, kOnTrial };

// Turns a plain page into the bytes to store: sets its check value and enciphers it.
void SealPage(const CipherState& cipher, uint32_t file_offset, MutableByteView page);
// The reverse. Answers whether the page passed its check.
bool UnsealPage(const CipherState& cipher, uint32_t file_offset, MutableByteView page);

// Reads and unseals a page. One that fails its check or is cut off answers 33312.
Status ReadPage(StoreFile& file, const CipherState& cipher, uint32_t file_offset, PageImage& page,
                KeyTrust trust = KeyTrust::kKnown);

// Reads and unseals a page as ReadPage does, and in the same transfer the page after it, which is
// left as stored in `next`; that stays empty when the file ends before it, or when the first read
// failed.
Status ReadPageAndNext(StoreFile& file, const CipherState& cipher, uint32_t file_offset,
                       PageImage& page, std::optional<PageImage>& next);

// The most pages that one read of a run brings in, and which of them came in whole. A file server
// answers a read of 16 KiB in about the time of one of a page, and every lock throws a file's pages
// away, so one read takes in most of what the next reads of a small file will want.
inline constexpr size_t kMaxPageRun = 32;
using WholePages = std::bitset<kMaxPageRun>;

// Reads the run of pages from `first_number` on in one transfer, for the one at `needed` of them.
// That one is read and unsealed as ReadPage does it: when the run does not bring it in sound, it
// alone is read again, with the retries and reports, and the others are left out. The others stay
// as stored, to be unsealed when they are wanted, if ever; one that was cut off is left out.
Result<WholePages> ReadPageRun(StoreFile& file, uint32_t first_number, std::span<PageImage> pages,
                               size_t needed);

// Reads and unseals page `number` of the file from where the swap file has it parked, with the
// retries and the reports of a read from the file itself.
Status ReadParkedPage(StoreFile& file, uint32_t number, IoHandle& swap, const CipherState& cipher,
                      uint32_t slot_offset, PageImage& page);

// Seals a copy of a plain page, writes it and reads it back.
Status WritePage(StoreFile& file, const CipherState& cipher, uint32_t file_offset,
                 const PageImage& page);
// The same for a numbered page, with the file's own key.
Status WriteFilePage(StoreFile& file, uint32_t number, const PageImage& page);

// Runs of pages written to one store file, which are read back together afterwards: the runs that
// lie near each other in the file in one transfer. Until a page is read back as written, it is not
// to be trusted.
class PageWriteBatch {
 public:
  explicit PageWriteBatch(StoreFile& file) : file_(file) {}

  // Makes room for as many pages written before the next Verify.
  void Expect(size_t pages);

  // Seals a run of pages that follow each other in the file and writes it in one transfer, the
  // first page first. A failure is answered, and the run goes again at the next Verify.
  Status Write(uint32_t first_number, std::span<const PageImage> pages);
  // Reads back all that was written since the last call. Each run that failed, or that does not
  // read back as written, then goes again page by page, with the retries and reports of a single
  // page: its first page with that failure as its first attempt. Each page that is then on the
  // disk as written is shown to `settled`, with its number and its plain image, in the order
  // written; after a failure, the rest are not.
  using SettledPage = std::function<void(uint32_t number, const PageImage& image)>;
  Status Verify(const SettledPage& settled);

  // Written and not yet read back.
  size_t pages() const { return plain_.size(); }
  bool Holds(uint32_t number) const;

 private:
  struct Run {
    size_t first = 0;  // of the pages
    size_t count = 0;
    Status status = Status::kOk;
    TroubleEvent event = TroubleEvent::kNone;
  };

  // Notes in each run that was written whether it reads back as written.
  void ReadBack();
  Status Repeat(const Run& run, const SettledPage& settled);
  uint32_t FileOffset(size_t page) const;

  StoreFile& file_;
  std::vector<Run> runs_;
  std::vector<uint32_t> numbers_;
  std::vector<PageImage> plain_;  // with their check values
  Bytes sealed_;                  // the same, as written
};

// Text pages have no check value and are not read back, and a run of them moves in one transfer.
// Pages that the file lacks read as zeros. A write leaves `pages` enciphered.
Status ReadTextPages(StoreFile& file, uint32_t first_number, MutableByteView pages);
// The same, leaving them as stored; answers how many of them the file had.
Result<size_t> ReadSealedTextPages(StoreFile& file, uint32_t first_number, MutableByteView pages);
Status WriteTextPages(StoreFile& file, uint32_t first_number, MutableByteView pages);

}  // namespace ko

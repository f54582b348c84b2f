// Room for changed pages that the cache cannot hold and that may not go to their own file before
// the commit. It is a private temporary file, which exists only while a page is parked in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/io/io_handle.h"
#include "store/pages/page_pin.h"
#include "store/status.h"

namespace ko {

class CipherState;

// A page that differs from its file.
struct ChangedPage {
  StoreFile* file = nullptr;
  uint32_t number = 0;
  PageClass page_class = PageClass::kOtherIndex;
  uint8_t height = 0;
};

class SwapFile {
 public:
  SwapFile() = default;
  SwapFile(const SwapFile&) = delete;
  SwapFile& operator=(const SwapFile&) = delete;
  ~SwapFile() { CloseSwapFile(); }

  size_t size() const { return slots_.size(); }
  std::optional<ChangedPage> Find(const StoreFile& file, uint32_t number) const;
  std::vector<ChangedPage> ParkedPages() const;

  // The page must not be parked already.
  Status WriteToSwap(const ChangedPage& page, const PageImage& image);
  // The page stays parked. A read is tried again and reported as one of the page from its file, so
  // an error poisons the handle, which frees every slot. A slot that stays cut or damaged answers
  // 33314.
  Status ReadFromSwap(StoreFile& file, uint32_t number, PageImage& image);
  // One attempt, which reports nothing: for a page that nobody needs yet.
  bool TryReadFromSwap(const StoreFile& file, uint32_t number, PageImage& image);

  // Both pass over a page that is not parked.
  void FreeSwapSlot(const StoreFile& file, uint32_t number);
  void FreeSlotsOf(const StoreFile& file);

 private:
  struct Slot {
    ChangedPage page;
    uint32_t offset = 0;
    const CipherState* cipher = nullptr;  // the handle may gain its key while the page is parked
  };
  using SlotKey = std::pair<const StoreFile*, uint32_t>;
  using SlotMap = std::map<SlotKey, Slot>;

  Status OpenSwapFile();
  void CloseSwapFile();
  void Free(SlotMap::iterator first, SlotMap::iterator last);

  std::optional<IoHandle> io_;
  std::string path_;
  SlotMap slots_;
  std::vector<uint32_t> free_offsets_;
};

}  // namespace ko

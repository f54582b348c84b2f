// A hold on a cached page: while it lasts, the page stays in memory and at its address.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/bytes.h"
#include "store/pages/page_layout.h"
#include "store/status.h"

namespace ko {

class StoreFile;

// What a page was last used for. It is never stored; a commit rewrites old pages in this order.
enum class PageClass : uint8_t { kRecords, kRecordIdIndex, kSystemIndex, kOtherIndex };

// One place in the page cache. Only the cache and its pins touch it.
struct CacheEntry {
  bool is_free() const { return file == nullptr && pins == 0; }
  // Whether the page could be had again if the entry were taken for another.
  bool is_reusable() const { return pins == 0 && (!dirty || parked); }

  StoreFile* file = nullptr;  // null once the page is dropped, although it may still be pinned
  uint32_t number = 0;
  uint32_t pins = 0;
  uint64_t last_use = 0;
  uint64_t read_at = 0;  // when the image came in, by the cache's own count
  PageClass page_class = PageClass::kOtherIndex;
  uint8_t height = 0;   // of an index node, over the leaves; the commit writes higher ones first
  bool dirty = false;   // differs from the file
  bool parked = false;  // dirty, and the swap file has the same bytes
  bool sealed = false;  // read ahead, and still as stored: unsealed when it is first wanted
  PageImage image{};
};

// A pinned page can be dropped from the cache, by a refresh for one. It then stays readable as it
// was, but can no longer be changed. No pin may outlive its post-office handle.
class PagePin {
 public:
  PagePin() = default;
  explicit PagePin(CacheEntry& entry) : entry_(&entry) { ++entry.pins; }
  PagePin(PagePin&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}
  PagePin& operator=(PagePin&& other) noexcept {
    if (this != &other) {
      UnpinPage();
      entry_ = std::exchange(other.entry_, nullptr);
    }
    return *this;
  }
  ~PagePin() { UnpinPage(); }

  explicit operator bool() const { return entry_ != nullptr; }
  void UnpinPage() {
    if (entry_ != nullptr) --std::exchange(entry_, nullptr)->pins;
  }

  // These require a page.
  uint32_t number() const { return entry_->number; }
  bool dropped() const { return entry_->file == nullptr; }
  // As stored, so it may be none of the named kinds.
  PageKind kind() const { return static_cast<PageKind>(LoadU16(entry_->image, kPageKindOffset)); }
  uint32_t owner() const { return LoadU32(entry_->image, kPageOwnerOffset); }
  uint64_t read_at() const { return entry_->read_at; }
  ByteView body() const { return ByteView(entry_->image).last(kPageBodySize); }
  void set_class(PageClass page_class, uint8_t height = 0) {
    entry_->page_class = page_class;
    entry_->height = height;
  }

  // The one way to change a page: it gives the body to write into, until the next commit or the end
  // of this pin. Without the file's lock it answers 33330 and poisons the handle; in a voided
  // bracket 33312; for an empty pin or a dropped page 33336.
  Result<MutableByteView> MarkPageDirty();
  Status SetOwner(uint32_t owner);

 private:
  CacheEntry* entry_ = nullptr;
};

}  // namespace ko

#include "store/pages/unsealed_pages.h"

#include <array>
#include <cstring>

#include "store/pages/check_value.h"
#include "store/pages/page_transfer.h"

namespace ko {
namespace {

// Where a page may be kept: from its place and its first stored bytes, which differ from file to
// file as their keys do.
size_t SlotOf(uint32_t file_offset, const PageImage& sealed) {
  uint64_t front = 0;
  std::memcpy(&front, sealed.data(), sizeof(front));
  constexpr uint64_t kMixer = 0x9E3779B97F4A7C15;
  const uint64_t hash = (front ^ (uint64_t{file_offset} * kMixer)) * kMixer;
  return static_cast<size_t>(hash >> 32) % UnsealedPages::kSlots;
}

}  // namespace

bool UnsealedPages::Holds(const CipherState& cipher, uint32_t file_offset,
                          const PageImage& sealed) const {
  const Slot& slot = slots_[SlotOf(file_offset, sealed)];
  return slot.used && slot.file_offset == file_offset && slot.sealed == sealed &&
         slot.cipher == cipher;
}

bool UnsealedPages::Recall(const CipherState& cipher, uint32_t file_offset, PageImage& page) const {
  if (!Holds(cipher, file_offset, page)) return false;
  page = slots_[SlotOf(file_offset, page)].plain;
  return true;
}

bool UnsealedPages::Unseal(const CipherState& cipher, uint32_t file_offset, PageImage& page) {
  if (Recall(cipher, file_offset, page)) return true;
  const PageImage sealed = page;
  if (!UnsealPage(cipher, file_offset, page)) return false;
  Remember(cipher, file_offset, page, sealed);
  return true;
}

void UnsealedPages::UnsealRun(const CipherState& cipher, uint32_t file_offset,
                              std::span<PageImage> pages, std::span<bool> passed) {
  static_assert(sizeof(PageImage) == kPageSize, "a run of pages lies in one buffer");
  constexpr size_t kMostTogether = 8;
  const auto offset_of = [file_offset](size_t i) {
    return file_offset + static_cast<uint32_t>(i * kPageSize);
  };
  for (size_t first = 0; first < pages.size();) {
    if (Recall(cipher, offset_of(first), pages[first])) {
      passed[first++] = true;
      continue;
    }
    std::array<PageImage, kMostTogether> sealed;
    size_t count = 0;
    do {
      sealed[count] = pages[first + count];
      ++count;
    } while (first + count < pages.size() && count < kMostTogether &&
             !Holds(cipher, offset_of(first + count), pages[first + count]));
    DecryptBuffer(cipher, MutableByteView(pages[first].data(), count * kPageSize),
                  offset_of(first));
    for (size_t i = 0; i < count; ++i, ++first) {
      passed[first] = VerifyPageCheckValue(pages[first]);
      if (passed[first]) Remember(cipher, offset_of(first), pages[first], sealed[i]);
    }
  }
}

void UnsealedPages::Remember(const CipherState& cipher, uint32_t file_offset,
                             const PageImage& plain, const PageImage& sealed) {
  slots_[SlotOf(file_offset, sealed)] = {
      .used = true, .file_offset = file_offset, .cipher = cipher, .sealed = sealed, .plain = plain};
}

}  // namespace ko

#include "store/pages/unsealed_pages.h"

#include <algorithm>
#include <cstring>

#include "store/pages/check_value.h"

namespace ko {

// Chosen by the page's place and its first stored bytes, which differ as the files' keys do.
std::span<UnsealedPages::Slot> UnsealedPages::SetOf(uint32_t file_offset, const PageImage& sealed) {
  uint64_t front = 0;
  std::memcpy(&front, sealed.data(), sizeof(front));
  constexpr uint64_t kMixer = 0x9E3779B97F4A7C15;
  const uint64_t hash = (front ^ (uint64_t{file_offset} * kMixer)) * kMixer;
  return std::span(slots_).subspan(static_cast<size_t>(hash >> 32) % kSets * kWays, kWays);
}

UnsealedPages::Slot& UnsealedPages::Oldest(std::span<Slot> set) {
  return *std::min_element(set.begin(), set.end(),
                           [](const Slot& a, const Slot& b) { return a.last_use < b.last_use; });
}

bool UnsealedPages::Unseal(const CipherState& cipher, uint32_t file_offset, PageImage& page) {
  const std::span<Slot> set = SetOf(file_offset, page);
  for (Slot& slot : set) {
    if (slot.used && slot.file_offset == file_offset && slot.sealed == page &&
        slot.cipher == cipher) {
      slot.last_use = ++use_clock_;
      page = slot.plain;
      return true;
    }
  }
  // The slot takes the stored bytes first, and holds the page only once it has passed.
  Slot& slot = Oldest(set);
  slot.used = false;
  slot.last_use = 0;
  slot.sealed = page;
  keystreams_.Run(cipher, CipherDirection::kDecipher, page, file_offset);
  if (!VerifyPageCheckValue(page)) return false;
  Fill(slot, cipher, file_offset, page);
  return true;
}

void UnsealedPages::Remember(const CipherState& cipher, uint32_t file_offset,
                             const PageImage& plain, const PageImage& sealed) {
  Slot& slot = Oldest(SetOf(file_offset, sealed));
  slot.sealed = sealed;
  Fill(slot, cipher, file_offset, plain);
}

void UnsealedPages::Fill(Slot& slot, const CipherState& cipher, uint32_t file_offset,
                         const PageImage& plain) {
  slot.used = true;
  slot.file_offset = file_offset;
  slot.last_use = ++use_clock_;
  slot.cipher = cipher;
  slot.plain = plain;
}

}  // namespace ko

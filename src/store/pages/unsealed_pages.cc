#include "store/pages/unsealed_pages.h"

#include <cstring>

#include "store/pages/check_value.h"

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

bool UnsealedPages::Unseal(const CipherState& cipher, uint32_t file_offset, PageImage& page) {
  Slot& slot = slots_[SlotOf(file_offset, page)];
  if (slot.used && slot.file_offset == file_offset && slot.sealed == page &&
      slot.cipher == cipher) {
    page = slot.plain;
    return true;
  }
  // The slot takes the stored bytes first, and holds the page only once it has passed.
  slot.used = false;
  slot.sealed = page;
  keystreams_.Run(cipher, CipherDirection::kDecipher, page, file_offset);
  if (!VerifyPageCheckValue(page)) return false;
  Fill(slot, cipher, file_offset, page);
  return true;
}

void UnsealedPages::Remember(const CipherState& cipher, uint32_t file_offset,
                             const PageImage& plain, const PageImage& sealed) {
  Slot& slot = slots_[SlotOf(file_offset, sealed)];
  slot.sealed = sealed;
  Fill(slot, cipher, file_offset, plain);
}

void UnsealedPages::Fill(Slot& slot, const CipherState& cipher, uint32_t file_offset,
                         const PageImage& plain) {
  slot.used = true;
  slot.file_offset = file_offset;
  slot.cipher = cipher;
  slot.plain = plain;
}

}  // namespace ko

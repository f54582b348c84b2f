#include "store/pages/key_page.h"

#include <algorithm>
#include <cstddef>

#include "platform/random.h"
#include "store/io/store_file.h"
#include "store/pages/built_in_key.h"
#include "store/pages/page_transfer.h"
#include "store/pages/piece_layout.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

constexpr size_t kPreambleFlagsOffset = 18;
constexpr size_t kFailedLoginsOffset = 24;
constexpr size_t kCodePageMarkerOffset = 28;
constexpr size_t kCodePageOffset = 30;
constexpr size_t kLanguageMarkerOffset = 34;
constexpr size_t kLanguageOffset = 36;
constexpr size_t kLanguageSize = 22;
constexpr size_t kKeyBlockOffset = 62;
constexpr size_t kFirstKeyCopyOffset = 158;
constexpr size_t kKeyCopyShiftOffset = 510;  // a random byte that moves the copy further on

constexpr uint16_t kCodePageMarker = 0xED;
constexpr uint16_t kLanguageMarker = 0xEF;

// Words of the preamble that are the same in every key page, and that nothing reads.
struct FixedWord {
  size_t offset;
  uint16_t value;
};
constexpr FixedWord kFixedPreambleWords[] = {{10, 4}, {12, kPieceMagic}, {22, 31}};

size_t KeyCopyOffset(const PageImage& image) {
  return kFirstKeyCopyOffset + image[kKeyCopyShiftOffset];
}

KeyBlock KeyBlockAt(const PageImage& image, size_t offset) {
  KeyBlock key;
  CopyBytes(ByteView(image).subspan(offset), key.bytes);
  return key;
}

Result<CipherState> KeyPageCipherOf(const StoreFile& file) {
  if (!file.id().is_user_mailbox()) return BuiltInCipher();
  const CipherState* key_page_cipher = file.post_office().GetMailboxKeyPageCipher();
  if (key_page_cipher == nullptr) return Status::kBadArgument;
  return *key_page_cipher;
}

}  // namespace

KeyPage KeyPage::ForKey(const KeyBlock& key) {
  PageImage image{};
  FillRandom(MutableByteView(image).subspan(kCodePageMarkerOffset));
  for (const FixedWord& word : kFixedPreambleWords) StoreU16(image, word.offset, word.value);
  CopyBytes(ApplyKeyMask(key).bytes, MutableByteView(image).subspan(KeyCopyOffset(image)));
  KeyPage page(image);
  page.set_key_block(key);
  return page;
}

KeyPagePreamble KeyPage::preamble() const {
  KeyPagePreamble preamble{.flags = LoadU32(image_, kPreambleFlagsOffset),
                           .failed_logins = LoadU32(image_, kFailedLoginsOffset)};
  if (LoadU16(image_, kCodePageMarkerOffset) == kCodePageMarker &&
      LoadU16(image_, kLanguageMarkerOffset) == kLanguageMarker) {
    const ByteView language = ByteView(image_).subspan(kLanguageOffset, kLanguageSize);
    preamble.locale = {LoadU32(image_, kCodePageOffset), std::string(UpToNul(AsText(language)))};
  }
  return preamble;
}

void KeyPage::set_preamble(const KeyPagePreamble& preamble) {
  StoreU32(image_, kPreambleFlagsOffset, preamble.flags);
  StoreU32(image_, kFailedLoginsOffset, preamble.failed_logins);
  if (!preamble.locale) return;
  StoreU16(image_, kCodePageMarkerOffset, kCodePageMarker);
  StoreU32(image_, kCodePageOffset, preamble.locale->code_page);
  StoreU16(image_, kLanguageMarkerOffset, kLanguageMarker);
  const MutableByteView language = MutableByteView(image_).subspan(kLanguageOffset, kLanguageSize);
  std::fill(language.begin(), language.end(), 0);
  CopyBytes(AsBytes(preamble.locale->language), language);
}

KeyBlock KeyPage::key_block() const { return KeyBlockAt(image_, kKeyBlockOffset); }

void KeyPage::set_key_block(const KeyBlock& key) {
  CopyBytes(key.bytes, MutableByteView(image_).subspan(kKeyBlockOffset));
}

KeyBlock KeyPage::administrative_key() const {
  return ApplyKeyMask(KeyBlockAt(image_, KeyCopyOffset(image_)));
}

CipherState MailboxKeyPageCipher(const CipherState& post_office_key) {
  return MakeCipherState(post_office_key.WithMode(CipherMode::kKeystreamAndRounds).AsKeyBlock());
}

Result<KeyPage> ReadKeyPage(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const CipherState cipher, KeyPageCipherOf(file));
  PageImage image;
  KO_RETURN_IF_ERROR(ReadPage(file, cipher, kKeyPageOffset, image));
  return KeyPage(image);
}

Result<KeyPage> ReadKeyPageAndHeader(StoreFile& file, std::optional<PageImage>& stored_header) {
  static_assert(kKeyPageOffset + kPageSize == FileOffsetOfPage(kHeaderPageNumber),
                "the header page follows the key page");
  KO_ASSIGN_OR_RETURN(const CipherState cipher, KeyPageCipherOf(file));
  PageImage image;
  KO_RETURN_IF_ERROR(ReadPageAndNext(file, cipher, kKeyPageOffset, image, stored_header));
  return KeyPage(image);
}

Status WriteKeyPage(StoreFile& file, const KeyPage& page) {
  KO_ASSIGN_OR_RETURN(const CipherState cipher, KeyPageCipherOf(file));
  return WritePage(file, cipher, kKeyPageOffset, page.image());
}

Result<KeyPagePreamble> GetKeyPagePreamble(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const KeyPage page, ReadKeyPage(file));
  return page.preamble();
}

Status SetKeyPagePreamble(StoreFile& file, const KeyPagePreamble& preamble) {
  KO_ASSIGN_OR_RETURN(KeyPage page, ReadKeyPage(file));
  page.set_preamble(preamble);
  return WriteKeyPage(file, page);
}

}  // namespace ko

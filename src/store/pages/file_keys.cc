/*
 * Gives a file its key page and turns that page back into the state that enciphers the file's
 * pages. A new key starts from a text or, in a rekey, from the post office's state; either way
 * WriteNewKeyPage salts, seals and writes it. ReadFileKey must be given the cipher that sealed the
 * page.
 */
#include "store/pages/file_keys.h"

#include <cstddef>
#include <string>

#include "platform/random.h"
#include "store/current_time.h"
#include "store/io/lock_stamp.h"
#include "store/pages/check_value.h"
#include "store/pages/key_page.h"
#include "store/pages/page_transfer.h"

namespace ko {
namespace {

Status WriteRandomLockArea(IoHandle& file) {
  std::array<uint8_t, kLockAreaSize> area;
  FillRandom(area);
  KeepFromPassingForAStamp(area);
  return IoWrite(file, area, 0);
}

std::string SeedTextOfNow() { return "Ko store file, made " + DateText() + " " + TimeText() + "."; }

}  // namespace

std::array<uint8_t, KeyBlock::kKeySize> KeyFromText(std::string_view text) {
  std::array<uint8_t, KeyBlock::kKeySize> key{};
  CopyBytes(AsBytes(kKeySeedTable), key);
  // The loop below hashes the first byte of the text, so an empty one must stop here, with the
  // table as its key.
  if (text.empty()) return key;

  Bytes upper = ToBytes(AsBytes(text));
  for (uint8_t& letter : upper) {
    if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
  }
  XorBytes(upper, key);

  uint32_t chain = Crc32Update(upper);
  for (uint32_t i = 0; i < key.size(); ++i) {
    const uint32_t byte_in_word = i % sizeof chain;
    // Each step chains on the last and adds the start of its word: at i = 5 it adds 4 and takes
    // bits 8 to 15.
    chain = Crc32Update(ByteView(upper).first(1), chain + i - byte_in_word);
    key[i] ^= static_cast<uint8_t>(chain >> 8 * byte_in_word);
  }
  return key;
}

Result<IoHandle> CreateKeyedFile(std::string_view path, std::string_view seed_text,
                                 CreateOptions options) {
  KO_ASSIGN_OR_RETURN(IoHandle file, IoCreateFile(path, kOpenSharedReadWrite, options));
  KO_RETURN_IF_ERROR(WriteRandomLockArea(file));
  KO_RETURN_IF_ERROR(
      MakeKeyPageFromText(file, seed_text.empty() ? SeedTextOfNow() : std::string(seed_text)));
  return file;
}

Result<CipherState> WriteNewKeyPage(IoHandle& file, KeyBlock key,
                                    const CipherState& key_page_cipher) {
  // Places count from the mode byte, so 10 is key byte 8. The state answered is made from this
  // salted copy, as the page holds it.
  for (const size_t at : KeyBlock::kSaltBytes) key.bytes[at] = static_cast<uint8_t>(RandomU32());
  PageImage image = KeyPage::ForKey(key).image();
  SealPage(key_page_cipher, kKeyPageOffset, image);
  KO_RETURN_IF_ERROR(IoWrite(file, image, kKeyPageOffset));
  return MakeCipherState(key);
}

Result<CipherState> MakeKeyPageFromText(IoHandle& file, std::string_view seed_text) {
  const auto key = KeyBlock::Of(CipherMode::kKeystream, KeyBlock::kKeySize, KeyFromText(seed_text));
  return WriteNewKeyPage(file, key, BuiltInCipher());
}

Result<CipherState> RekeyStoreFile(IoHandle& file, const CipherState& post_office_key) {
  KO_RETURN_IF_ERROR(WriteRandomLockArea(file));
  const CipherState key_page_cipher = MailboxKeyPageCipher(post_office_key);
  // One cipher both supplies the new key, mode included, and seals its page.
  return WriteNewKeyPage(file, key_page_cipher.AsKeyBlock(), key_page_cipher);
}

Result<CipherState> ReadFileKey(IoHandle& file, uint32_t offset,
                                const CipherState& key_page_cipher) {
  PageImage image;
  KO_ASSIGN_OR_RETURN(const size_t count, IoRead(file, image, offset));
  // The page is sealed for kKeyPageOffset, so that position holds wherever `offset` lies. A short
  // read counts as damage.
  if (count < kPageSize || !UnsealPage(key_page_cipher, kKeyPageOffset, image)) {
    return Status::kDamaged;
  }
  return MakeCipherState(KeyPage(image).key_block());
}

}  // namespace ko

// Giving a file a key of its own, and reading that key back, while the file is not yet open as a
// store file. Nothing here retries or reports trouble.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/io/io_handle.h"
#include "store/pages/built_in_key.h"
#include "store/pages/cipher.h"
#include "store/pages/page_layout.h"
#include "store/status.h"

namespace ko {

// What a key made from a text starts as. Any 64 bytes would do: a reader finds the finished key in
// the key page.
inline constexpr std::string_view kKeySeedTable =
    "Neither snow nor rain nor a locked file keeps Ko from its rounds";
static_assert(kKeySeedTable.size() == KeyBlock::kKeySize);

// Case does not matter in the letters a-z.
std::array<uint8_t, KeyBlock::kKeySize> KeyFromText(std::string_view text);

// Creates or empties a file and writes its lock area and its key page. Without a seed text one is
// made from the time. The file is left open for reading and writing.
Result<IoHandle> CreateKeyedFile(std::string_view path, std::string_view seed_text = {},
                                 CreateOptions options = {});

// These three write a key page and answer the state with which the file's pages are enciphered.
// Two bytes of every new key are random.
Result<CipherState> WriteNewKeyPage(IoHandle& file, KeyBlock key,
                                    const CipherState& key_page_cipher);
Result<CipherState> MakeKeyPageFromText(IoHandle& file, std::string_view seed_text);
// For a user's mailbox. It writes the lock area too.
Result<CipherState> RekeyStoreFile(IoHandle& file, const CipherState& post_office_key);

// `offset` is where the key page lies, which differs for a file's image inside another file. A
// user's mailbox needs MailboxKeyPageCipher(). Answers 33312 for a page that fails its check.
Result<CipherState> ReadFileKey(IoHandle& file, uint32_t offset = kKeyPageOffset,
                                const CipherState& key_page_cipher = BuiltInCipher());

}  // namespace ko

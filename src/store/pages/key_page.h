// The page that holds a store file's own key, twice, among random bytes, together with the few
// facts that must be known before that key can be used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/pages/cipher.h"
#include "store/pages/page_layout.h"
#include "store/status.h"

namespace ko {

class StoreFile;

struct KeyPagePreamble {
  static constexpr uint32_t kPasswordProtected = 0x100;  // a mailbox
  static constexpr uint32_t kLockedOut = 0x200;          // a mailbox
  static constexpr uint32_t kCompareFlag = 0x1000;       // the dictionary

  struct Locale {
    uint32_t code_page = 0;
    std::string language;  // up to 22 bytes
  };

  uint32_t flags = 0;
  uint32_t failed_logins = 0;
  std::optional<Locale> locale;  // only the dictionary has one; once stored it is never removed
};

// A key page in the clear.
class KeyPage {
 public:
  explicit KeyPage(const PageImage& image) : image_(image) {}
  // A fresh page with an empty preamble.
  static KeyPage ForKey(const KeyBlock& key);

  KeyPagePreamble preamble() const;
  void set_preamble(const KeyPagePreamble& preamble);

  // The key as stored: a mailbox's password is XOR-ed into it.
  KeyBlock key_block() const;
  void set_key_block(const KeyBlock& key);
  // The copy that no password protects, already unmasked.
  KeyBlock administrative_key() const;

  const PageImage& image() const { return image_; }

 private:
  PageImage image_;
};

// The state that enciphers the key pages of the users' mailboxes.
CipherState MailboxKeyPageCipher(const CipherState& post_office_key);

// These bypass the page cache, so a write is not undone by abandoning a lock. A user's mailbox
// answers 33404 while the handle has no post-office key.
Result<KeyPage> ReadKeyPage(StoreFile& file);
// The same, and in the same transfer the header page after it, as stored, when the file has it.
Result<KeyPage> ReadKeyPageAndHeader(StoreFile& file, std::optional<PageImage>& stored_header);
Status WriteKeyPage(StoreFile& file, const KeyPage& page);
Result<KeyPagePreamble> GetKeyPagePreamble(StoreFile& file);
Status SetKeyPagePreamble(StoreFile& file, const KeyPagePreamble& preamble);

}  // namespace ko

// The pages that a handle has unsealed lately, each beside the bytes that it was stored as. A page
// read again whose stored bytes, key and place are all the same unseals to the same page, so its
// deciphering and check are not done again. Every page is still read from its file: nothing here
// stands in for a read, and a page that another process has changed is unsealed afresh. Pages that
// are sealed or unsealed afresh take their keystreams from the handle's memo of those, which serve
// a page whatever its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "store/pages/cipher.h"
#include "store/pages/keystream_memo.h"
#include "store/pages/page_layout.h"

namespace ko {

class UnsealedPages {
 public:
  // Enough for the pages that a send reads again unchanged, those of the directory and the message
  // index above all. The pages of a mailbox that a delivery reads again have mostly changed since,
  // and are served by the keystreams.
  static constexpr size_t kSlots = 256;

  UnsealedPages() : slots_(kSlots) {}

  // Unseals `page`, stored at `file_offset` under `cipher`, in place, as UnsealPage does. Answers
  // whether it passed its check; only a page that passed is kept.
  bool Unseal(const CipherState& cipher, uint32_t file_offset, PageImage& page);
  // Keeps a page that was written: `plain` as sealed, check value and all, and `sealed` as stored.
  void Remember(const CipherState& cipher, uint32_t file_offset, const PageImage& plain,
                const PageImage& sealed);
  // Enciphers pages whose check values are set, the first at `file_offset`, in place, as
  // EncryptBuffer does.
  void Seal(const CipherState& cipher, uint32_t file_offset, MutableByteView pages) {
    keystreams_.Run(cipher, CipherDirection::kEncipher, pages, file_offset);
  }

 private:
  struct Slot {
    bool used = false;
    uint32_t file_offset = 0;
    CipherState cipher;
    PageImage sealed{};
    PageImage plain{};
  };

  // Keeps `plain` in a slot that holds its stored bytes already.
  static void Fill(Slot& slot, const CipherState& cipher, uint32_t file_offset,
                   const PageImage& plain);

  std::vector<Slot> slots_;
  KeystreamMemo keystreams_;
};

}  // namespace ko

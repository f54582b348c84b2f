// The pages that a handle has unsealed lately, each beside the bytes that it was stored as. A page
// read again whose stored bytes, key and place are all the same unseals to the same page, so its
// deciphering and check are not done again. Every page is still read from its file: nothing here
// stands in for a read, and a page that another process has changed is unsealed afresh. Pages that
// are sealed or unsealed afresh take their keystreams from the handle's memo of those, which serve
// a page whatever its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/bytes.h"
#include "store/pages/cipher.h"
#include "store/pages/keystream_memo.h"
#include "store/pages/page_layout.h"

namespace ko {

class UnsealedPages {
 public:
  // Enough for the pages that a send reads again unchanged, those of the directory and the message
  // index above all, and for those of a hundred mailboxes that a send to them all wrote and the
  // next one reads again. Pages that changed since are served by the keystreams.
  static constexpr size_t kSets = 512;
  static constexpr size_t kWays = 8;

  UnsealedPages() : slots_(kSets * kWays) {}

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
    uint64_t last_use = 0;  // 0 while unused
    CipherState cipher;
    PageImage sealed{};
    PageImage plain{};
  };

  // The ways of the set where a page stored as `sealed` at that place may be kept.
  std::span<Slot> SetOf(uint32_t file_offset, const PageImage& sealed);
  // The way of the set that was used longest ago, or an unused one.
  static Slot& Oldest(std::span<Slot> set);
  // Keeps `plain` in a slot that holds its stored bytes already.
  void Fill(Slot& slot, const CipherState& cipher, uint32_t file_offset, const PageImage& plain);

  std::vector<Slot> slots_;
  uint64_t use_clock_ = 0;
  KeystreamMemo keystreams_;
};

}  // namespace ko

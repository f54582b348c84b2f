// The keystreams of the pages that a handle has enciphered or deciphered lately, by key and place.
// A page's keystream depends on nothing else, so it serves every later version of the page, in
// either direction; and for a page alone it is the dearer half of the cipher, a chain of steps
// that each wait for the last. Nothing here stands in for a read or a check.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/bytes.h"
#include "store/pages/cipher.h"
#include "store/pages/page_layout.h"

namespace ko {

class KeystreamMemo {
 public:
  // Enough for the pages that a send to a hundred recipients changes and reads again: the
  // directory, the message index, and each mailbox's header, folders and index pages.
  static constexpr size_t kSets = 1024;
  static constexpr size_t kWays = 4;
  // The keys told apart before all is forgotten and counted afresh.
  static constexpr size_t kMostKeys = 4096;
  // A longer run goes fast enough through the cipher, many pages side by side, and is seldom read
  // or written again soon; kept, it would push out the pages that are.
  static constexpr size_t kLongestRun = 32;

  KeystreamMemo() : slots_(kSets * kWays) {}

  // As RunCipher on pages, the first at `file_offset`: it takes the keystreams that it has, and
  // keeps those that it makes for whole pages.
  void Run(const CipherState& cipher, CipherDirection direction, MutableByteView pages,
           uint32_t file_offset);

 private:
  using Keystream = std::array<uint8_t, kPageSize>;
  static_assert(sizeof(Keystream) == kPageSize, "a run of keystreams lies in one buffer");

  struct Slot {
    uint32_t key = 0;  // 0 while unused
    uint32_t file_offset = 0;
    uint64_t last_use = 0;
    Keystream keystream{};
  };

  struct BaseHash {
    size_t operator()(const CipherState::Base& base) const;
  };

  // Numbers from 1 in the order first seen.
  uint32_t KeyNumber(const CipherState::Base& base);
  Slot* Find(uint32_t key, uint32_t file_offset);
  void Keep(uint32_t key, uint32_t file_offset, ByteView keystream);
  Slot* SetOf(uint32_t key, uint32_t file_offset);

  std::vector<Slot> slots_;
  uint64_t use_clock_ = 0;
  std::unordered_map<CipherState::Base, uint32_t, BaseHash> key_numbers_;
  // The key of the last call, which the next one most often shares.
  CipherState::Base last_base_{};
  uint32_t last_key_ = 0;
  // Held between calls, so that a call allocates nothing once they have grown.
  std::vector<ByteView> keystreams_;
  std::vector<Keystream> made_;
};

}  // namespace ko

// The cipher of the store files. It keeps a casual reader out and is part of the format; it is not
// secure against anyone who tries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bytes.h"

namespace ko {

class PartWorkers;

enum class CipherMode : uint8_t { kNone = 0, kKeystream = 1, kKeystreamAndRounds = 2 };

// A key in its stored form: a mode, a length that nothing uses, and the key bytes.
struct KeyBlock {
  static constexpr size_t kKeySize = 64;
  static constexpr size_t kSize = 2 + kKeySize;
  // The only bytes in which the keys of two files need differ. They seed the state.
  static constexpr std::array<size_t, 2> kSaltBytes = {10, 41};

  static KeyBlock Of(CipherMode mode, uint8_t length, ByteView key);

  CipherMode mode() const { return static_cast<CipherMode>(bytes[0]); }
  uint8_t length() const { return bytes[1]; }
  MutableByteView key() { return MutableByteView(bytes).last(kKeySize); }
  ByteView key() const { return ByteView(bytes).last(kKeySize); }

  friend bool operator==(const KeyBlock&, const KeyBlock&) = default;

  std::array<uint8_t, kSize> bytes{};
};

// A key made ready for use. It never changes: each 512-byte slice is enciphered on its own, from
// this state and the slice's position. A default state leaves data as they are.
class CipherState {
 public:
  // A zero byte, and then the 89 bytes that start the generator.
  static constexpr size_t kBaseSize = 90;
  using Base = std::array<uint8_t, kBaseSize>;

  CipherState() = default;
  CipherState(CipherMode mode, uint8_t key_length, const Base& base)
      : mode_(mode), key_length_(key_length), base_(base) {}

  CipherMode mode() const { return mode_; }
  const Base& base() const { return base_; }

  CipherState WithMode(CipherMode mode) const { return {mode, key_length_, base_}; }
  // The front of the state, taken as a key from which another state can be made.
  KeyBlock AsKeyBlock() const;

  friend bool operator==(const CipherState&, const CipherState&) = default;

 private:
  CipherMode mode_ = CipherMode::kNone;
  uint8_t key_length_ = 0;
  Base base_{};
};

CipherState MakeCipherState(const KeyBlock& key);

enum class CipherDirection : uint8_t { kDecipher, kEncipher };

// The block rounds take 8 bytes at a time.
inline constexpr size_t kCipherBlockSize = 8;

// Works in place, on data whose first byte lies at `position` of its file. Several pages in one
// call go much faster than one by one. Data that end within a slice, in whole blocks, come out as
// the front of the whole slice would, at a cost that grows with their length.
void RunCipher(const CipherState& state, CipherDirection direction, MutableByteView data,
               uint32_t position);
// The same, with a long run split among `workers`; the bytes come out as they would on one thread.
void RunCipher(const CipherState& state, CipherDirection direction, MutableByteView data,
               uint32_t position, PartWorkers& workers);

// As RunCipher on whole slices, each XORed with the keystream given for it, in the same order, in
// place of one made anew: a slice's keystream depends on the key and its position alone.
void RunCipherWithKeystreams(const CipherState& state, CipherDirection direction,
                             MutableByteView data, std::span<const ByteView> keystreams);

inline void EncryptBuffer(const CipherState& state, MutableByteView data, uint32_t position) {
  RunCipher(state, CipherDirection::kEncipher, data, position);
}
inline void DecryptBuffer(const CipherState& state, MutableByteView data, uint32_t position) {
  RunCipher(state, CipherDirection::kDecipher, data, position);
}
inline void EncryptBuffer(const CipherState& state, MutableByteView data, uint32_t position,
                          PartWorkers& workers) {
  RunCipher(state, CipherDirection::kEncipher, data, position, workers);
}
inline void DecryptBuffer(const CipherState& state, MutableByteView data, uint32_t position,
                          PartWorkers& workers) {
  RunCipher(state, CipherDirection::kDecipher, data, position, workers);
}

}  // namespace ko

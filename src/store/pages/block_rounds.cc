#include "store/pages/block_rounds.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace ko {
namespace {

constexpr size_t kHalfBlockSize = kCipherBlockSize / 2;
constexpr size_t kRoundCount = 8;
constexpr size_t kRoundKeySize = 2;

// A batch of blocks is turned on its side, so that a row holds the same byte of every block. Each
// step is then a plain loop along rows, which the compiler turns into vector instructions.
constexpr size_t kBatchBlocks = 64;
constexpr size_t kBatchSize = kBatchBlocks * kCipherBlockSize;
using HalfBlocks = std::array<std::array<uint8_t, kBatchBlocks>, kHalfBlockSize>;

// In the order of use. Deciphering is enciphering with the keys in the opposite order.
struct Subkeys {
  std::array<uint8_t, kCipherBlockSize> before;
  std::array<std::array<uint8_t, kRoundKeySize>, kRoundCount> rounds;
  std::array<uint8_t, kCipherBlockSize> after;
};

Subkeys SubkeysFor(const CipherState::Base& base, CipherDirection direction) {
  Subkeys keys{};
  ByteReader reader(base);
  for (auto& round : keys.rounds) CopyBytes(reader.Take(kRoundKeySize), round);
  CopyBytes(reader.Take(kCipherBlockSize), keys.before);
  CopyBytes(reader.Take(kCipherBlockSize), keys.after);
  if (direction == CipherDirection::kDecipher) {
    std::swap(keys.before, keys.after);
    std::reverse(keys.rounds.begin(), keys.rounds.end());
  }
  return keys;
}

constexpr uint8_t Substitute(uint8_t a, uint8_t b, uint8_t carry) {
  const auto sum = static_cast<uint8_t>(a + b + carry);
  return static_cast<uint8_t>(sum << 2 | sum >> 6);
}

[[gnu::always_inline]] inline void RunRoundOn(const HalfBlocks& from,
                                              std::array<uint8_t, kRoundKeySize> key,
                                              HalfBlocks& into) {
  for (size_t i = 0; i < kBatchBlocks; ++i) {
    const uint8_t low = from[0][i] ^ from[1][i] ^ key[0];
    const uint8_t high = from[2][i] ^ from[3][i] ^ key[1];
    const uint8_t f1 = Substitute(low, high, 1);
    const uint8_t f2 = Substitute(high, f1, 0);
    const uint8_t f0 = Substitute(from[0][i], f1, 0);
    const uint8_t f3 = Substitute(from[3][i], f2, 1);
    into[0][i] ^= f0;
    into[1][i] ^= f1;
    into[2][i] ^= f2;
    into[3][i] ^= f3;
  }
}

// The rounds take most of a batch's time, and a processor with vectors of 32 bytes runs them in
// some three fifths of it. The same loop is compiled for both, and the processor chooses.
using RoundRunner = void (*)(const HalfBlocks&, std::array<uint8_t, kRoundKeySize>, HalfBlocks&);

void RunRound(const HalfBlocks& from, std::array<uint8_t, kRoundKeySize> key, HalfBlocks& into) {
  RunRoundOn(from, key, into);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void RunWideRound(const HalfBlocks& from,
                                          std::array<uint8_t, kRoundKeySize> key,
                                          HalfBlocks& into) {
  RunRoundOn(from, key, into);
}
#endif

RoundRunner ChooseRoundRunner() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx2")) return RunWideRound;
#endif
  return RunRound;
}

void RunBatch(RoundRunner run_round, const Subkeys& keys, std::span<uint8_t, kBatchSize> batch) {
  HalfBlocks left;
  HalfBlocks right;
  for (size_t i = 0; i < kBatchBlocks; ++i) {
    for (size_t row = 0; row < kHalfBlockSize; ++row) {
      const size_t at = i * kCipherBlockSize + row;
      left[row][i] = batch[at] ^ keys.before[row];
      right[row][i] = batch[at + kHalfBlockSize] ^ keys.before[row + kHalfBlockSize] ^ left[row][i];
    }
  }
  for (size_t round = 0; round < kRoundCount; round += 2) {
    run_round(right, keys.rounds[round], left);
    run_round(left, keys.rounds[round + 1], right);
  }
  for (size_t i = 0; i < kBatchBlocks; ++i) {
    for (size_t row = 0; row < kHalfBlockSize; ++row) {
      const size_t at = i * kCipherBlockSize + row;
      batch[at] = right[row][i] ^ keys.after[row];
      batch[at + kHalfBlockSize] = left[row][i] ^ right[row][i] ^ keys.after[row + kHalfBlockSize];
    }
  }
}

}  // namespace

void RunBlockRounds(const CipherState::Base& base, CipherDirection direction,
                    MutableByteView data) {
  static const RoundRunner run_round = ChooseRoundRunner();
  const Subkeys keys = SubkeysFor(base, direction);
  for (; data.size() >= kBatchSize; data = data.subspan(kBatchSize)) {
    RunBatch(run_round, keys, data.first<kBatchSize>());
  }

  const MutableByteView rest = data.first(data.size() - data.size() % kCipherBlockSize);
  if (rest.empty()) return;
  std::array<uint8_t, kBatchSize> padded{};
  CopyBytes(rest, padded);
  RunBatch(run_round, keys, padded);
  CopyBytes(padded, rest);
}

}  // namespace ko

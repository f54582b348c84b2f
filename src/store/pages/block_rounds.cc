#include "store/pages/block_rounds.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "store/pages/byte_lanes.h"

namespace ko {
namespace {

constexpr size_t kHalfBlockSize = kCipherBlockSize / 2;
constexpr size_t kRoundCount = 8;
constexpr size_t kRoundKeySize = 2;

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

// A group of blocks is turned on its side in vectors, so that each of eight vectors holds the same
// byte of every block. The rounds then work on whole vectors, and keep them in registers from the
// first round to the last. A group has as many blocks as a vector has bytes.
template <typename LanesOfAWidth>
class BlockGroups {
 public:
  [[gnu::always_inline]] static void Run(const Subkeys& keys, MutableByteView data) {
    constexpr size_t kGroupSize = kWidth * kCipherBlockSize;
    const KeysInLanes keys_in_lanes(keys);
    for (; data.size() >= kGroupSize; data = data.subspan(kGroupSize)) {
      RunGroup(keys_in_lanes, data.data());
    }

    const MutableByteView rest = data.first(data.size() - data.size() % kCipherBlockSize);
    if (rest.empty()) return;
    std::array<uint8_t, kGroupSize> padded{};
    CopyBytes(rest, padded);
    RunGroup(keys_in_lanes, padded.data());
    CopyBytes(ByteView(padded).first(rest.size()), rest);
  }

 private:
  using Lanes = typename LanesOfAWidth::Vector;
  static constexpr size_t kWidth = sizeof(Lanes);

  using Rows = std::array<Lanes, kCipherBlockSize>;
  using HalfRows = std::array<Lanes, kHalfBlockSize>;
  using RoundKey = std::array<Lanes, kRoundKeySize>;

  // The subkeys in every lane: the whitening bytes once for each block of a group, and each byte
  // of the rounds' keys in every byte.
  struct KeysInLanes {
    explicit KeysInLanes(const Subkeys& keys) {
      for (size_t at = 0; at < kWidth; at += kCipherBlockSize) {
        std::memcpy(reinterpret_cast<uint8_t*>(&before) + at, keys.before.data(), kCipherBlockSize);
        std::memcpy(reinterpret_cast<uint8_t*>(&after) + at, keys.after.data(), kCipherBlockSize);
      }
      // Unrolled, so that each vector is made and stored whole.
#pragma GCC unroll 8
      for (size_t round = 0; round < kRoundCount; ++round) {
#pragma GCC unroll 2
        for (size_t half = 0; half < kRoundKeySize; ++half) {
          rounds[round][half] = Lanes{} + keys.rounds[round][half];
        }
      }
    }

    Lanes before;
    std::array<RoundKey, kRoundCount> rounds;
    Lanes after;
  };

  // A group is turned within each 16 bytes of its vectors, which hold blocks of their own; the
  // rounds need no more, since each block is on its own. There, loaded row r holds two blocks, and
  // a byte's place is the bit that tells which of them, and then its place in its block.
  //
  // A stage interleaves each pair of rows whose numbers differ only in one bit: the highest bit of
  // a byte's place goes into the number of its row at that bit, and the bit that was there becomes
  // the lowest bit of its place. Four stages put the four bits of a block's number in the place,
  // and leave byte j of every block in row kTurnedRowOf[j]; three stages undo them.
  static constexpr std::array<size_t, 3> kStageBits = {4, 2, 1};
  static constexpr std::array<size_t, kCipherBlockSize> kTurnedRowOf = {0, 4, 1, 5, 2, 6, 3, 7};

  [[gnu::always_inline]] static void InterleavePairs(Rows& rows, size_t bit) {
    for (size_t row = 0; row < rows.size(); ++row) {
      if ((row & bit) == 0) {
        InterleaveLanes<1>(rows[row], rows[row | bit]);
      }
    }
  }

  [[gnu::always_inline]] static void TurnOnSide(Rows& rows) {
    for (const size_t bit : kStageBits) InterleavePairs(rows, bit);
    InterleavePairs(rows, kStageBits.front());
  }

  // For rows in the order of the bytes of a block.
  [[gnu::always_inline]] static void TurnUpright(Rows& rows) {
    for (const size_t bit : kStageBits) InterleavePairs(rows, bit);
  }

  [[gnu::always_inline]] static void RotateLeftTwoBits(Lanes& bytes) {
    bytes = bytes << 2 | bytes >> 6;
  }

  [[gnu::always_inline]] static void RunRound(const HalfRows& from, const RoundKey& key,
                                              HalfRows& into) {
    const Lanes high = from[2] ^ from[3] ^ key[1];
    Lanes f1 = (from[0] ^ from[1] ^ key[0]) + high + 1;
    RotateLeftTwoBits(f1);
    Lanes f2 = high + f1;
    RotateLeftTwoBits(f2);
    Lanes f0 = from[0] + f1;
    RotateLeftTwoBits(f0);
    Lanes f3 = from[3] + f2 + 1;
    RotateLeftTwoBits(f3);
    into[0] ^= f0;
    into[1] ^= f1;
    into[2] ^= f2;
    into[3] ^= f3;
  }

  [[gnu::always_inline]] static void RunGroup(const KeysInLanes& keys, uint8_t* group) {
    Rows rows;
    for (size_t row = 0; row < rows.size(); ++row) {
      LoadVector(group + row * kWidth, rows[row]);
      rows[row] ^= keys.before;
    }
    TurnOnSide(rows);
    HalfRows left;
    HalfRows right;
    for (size_t j = 0; j < kHalfBlockSize; ++j) {
      left[j] = rows[kTurnedRowOf[j]];
      right[j] = rows[kTurnedRowOf[j + kHalfBlockSize]] ^ left[j];
    }
    for (size_t round = 0; round < kRoundCount; round += 2) {
      RunRound(right, keys.rounds[round], left);
      RunRound(left, keys.rounds[round + 1], right);
    }
    for (size_t j = 0; j < kHalfBlockSize; ++j) {
      rows[j] = right[j];
      rows[j + kHalfBlockSize] = left[j] ^ right[j];
    }
    TurnUpright(rows);
    for (size_t row = 0; row < rows.size(); ++row) {
      StoreVector(rows[row] ^ keys.after, group + row * kWidth);
    }
  }
};

// A processor with vectors of 32 bytes runs the rounds in about half the time. The same code is
// compiled for both widths, and the processor chooses.
using GroupsRunner = void (*)(const Subkeys&, MutableByteView);

void RunNarrowGroups(const Subkeys& keys, MutableByteView data) {
  BlockGroups<NarrowLanes>::Run(keys, data);
}

KO_WIDE_LANES void RunWideGroups(const Subkeys& keys, MutableByteView data) {
  BlockGroups<WideLanes>::Run(keys, data);
}

GroupsRunner GroupsRunnerFor(size_t vector_size) {
  return ForVectorSize<GroupsRunner>(vector_size, RunNarrowGroups, RunWideGroups);
}

}  // namespace

void RunBlockRounds(const CipherState::Base& base, CipherDirection direction,
                    MutableByteView data) {
  static const GroupsRunner run_groups = GroupsRunnerFor(WidestVectorSize());
  run_groups(SubkeysFor(base, direction), data);
}

bool RunBlockRoundsInVectorsOf(size_t vector_size, const CipherState::Base& base,
                               CipherDirection direction, MutableByteView data) {
  const GroupsRunner run_groups = GroupsRunnerFor(vector_size);
  if (run_groups == nullptr) return false;
  run_groups(SubkeysFor(base, direction), data);
  return true;
}

}  // namespace ko

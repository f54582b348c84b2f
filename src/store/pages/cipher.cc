#include "store/pages/cipher.h"

#include <algorithm>

#include "platform/part_workers.h"
#include "store/pages/block_rounds.h"
#include "store/pages/keystream.h"
#include "store/pages/page_layout.h"

namespace ko {
namespace {

constexpr uint32_t kFillerMultiplier = 1664525;
constexpr int kWarmUpPasses = 8;

// A part smaller than this is not worth handing to another thread, which may have to be woken.
constexpr size_t kLeastPagesInAPart = 32;

}  // namespace

KeyBlock KeyBlock::Of(CipherMode mode, uint8_t length, ByteView key) {
  KeyBlock block{{static_cast<uint8_t>(mode), length}};
  CopyBytes(key, block.key());
  return block;
}

KeyBlock CipherState::AsKeyBlock() const { return KeyBlock::Of(mode_, key_length_, base_); }

CipherState MakeCipherState(const KeyBlock& key) {
  CipherState::Base base{};
  const MutableByteView ring = MutableByteView(base).last(kLongLag);

  uint32_t filler = 1;
  for (const size_t at : KeyBlock::kSaltBytes) filler *= key.bytes[at];
  for (size_t i = kLongLag; i-- > 0;) {
    filler = filler * kFillerMultiplier + 1;
    ring[i] = static_cast<uint8_t>(filler >> 24);
  }

  XorBytes(key.key(), ring.first(KeyBlock::kKeySize));
  XorBytes(key.key(), ring.last(KeyBlock::kKeySize));

  // Each value adds the one kShortLag after it, round the ring: those near the end add values that
  // this pass has already changed.
  constexpr size_t kWrap = kLongLag - kShortLag;
  for (int pass = 0; pass < kWarmUpPasses; ++pass) {
    for (size_t i = 0; i < kWrap; ++i) {
      ring[i] = static_cast<uint8_t>(ring[i] + ring[i + kShortLag] + 1);
    }
    for (size_t i = kWrap; i < kLongLag; ++i) {
      ring[i] = static_cast<uint8_t>(ring[i] + ring[i - kWrap] + 1);
    }
  }
  return {key.mode(), key.length(), base};
}

void RunCipher(const CipherState& state, CipherDirection direction, MutableByteView data,
               uint32_t position) {
  if (state.mode() == CipherMode::kNone) return;
  const bool has_rounds = state.mode() == CipherMode::kKeystreamAndRounds;
  // A long run goes through both halves a piece at a time, which the second half then finds in the
  // processor's nearest cache.
  constexpr size_t kPieceSize = 32 * kPageSize;
  while (!data.empty()) {
    const MutableByteView piece = data.first(std::min(data.size(), kPieceSize));
    if (direction == CipherDirection::kEncipher) ApplyKeystream(state.base(), piece, position);
    if (has_rounds) RunBlockRounds(state.base(), direction, piece);
    if (direction == CipherDirection::kDecipher) ApplyKeystream(state.base(), piece, position);
    data = data.subspan(piece.size());
    position += static_cast<uint32_t>(piece.size());
  }
}

void RunCipherWithKeystreams(const CipherState& state, CipherDirection direction,
                             MutableByteView data, std::span<const ByteView> keystreams) {
  if (state.mode() == CipherMode::kNone) return;
  const auto apply_keystreams = [&] {
    for (size_t slice = 0; slice < keystreams.size(); ++slice) {
      XorBytes(keystreams[slice], data.subspan(slice * kPageSize, kPageSize));
    }
  };
  const bool has_rounds = state.mode() == CipherMode::kKeystreamAndRounds;
  if (direction == CipherDirection::kEncipher) apply_keystreams();
  if (has_rounds) RunBlockRounds(state.base(), direction, data);
  if (direction == CipherDirection::kDecipher) apply_keystreams();
}

void RunCipher(const CipherState& state, CipherDirection direction, MutableByteView data,
               uint32_t position, PartWorkers& workers) {
  const size_t pages = data.size() / kPageSize;
  const size_t parts = std::min(workers.width(), pages / kLeastPagesInAPart);
  if (state.mode() == CipherMode::kNone || parts <= 1) {
    return RunCipher(state, direction, data, position);
  }
  // Every part but the last, which takes what is left, holds whole groups of slices.
  const size_t part_size =
      pages / parts / kKeystreamSlicesAtOnce * kKeystreamSlicesAtOnce * kPageSize;
  workers.RunParts(parts, [&](size_t part) {
    const size_t begin = part * part_size;
    const size_t size = part + 1 == parts ? data.size() - begin : part_size;
    RunCipher(state, direction, data.subspan(begin, size), position + static_cast<uint32_t>(begin));
  });
}

}  // namespace ko

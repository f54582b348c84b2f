#include "store/pages/keystream.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "store/pages/page_layout.h"

namespace ko {
namespace {

constexpr uint32_t kSliceSeedMultiplier = 40503;
constexpr uint32_t kSliceSeedAddend = 12345;
constexpr size_t kShuffleTableSize = 256;

// The generator is additive: x[n] = x[n - kLongLag] + x[n - kShortLag]. Laid out in one line rather
// than in a ring, its values can be added many at a time. The line holds the starting values, then
// the shuffle table, then one value for each byte of the slice.
constexpr size_t kTableStart = kLongLag;
constexpr size_t kStreamStart = kTableStart + kShuffleTableSize;
using GeneratorLine = std::array<uint8_t, kStreamStart + kPageSize>;

// The values that the generator starts from, for the slice at `position`.
void SeedGenerator(const CipherState::Base& base, uint32_t position, GeneratorLine& line) {
  const uint32_t seed = (position / kPageSize * kSliceSeedMultiplier + kSliceSeedAddend) & 0xFFFF;
  const auto even_mask = static_cast<uint8_t>(seed);
  const auto odd_mask = static_cast<uint8_t>(seed >> 8);
  CipherState::Base ring;
  for (size_t i = 0; i < ring.size(); i += 2) {
    ring[i] = base[i] ^ even_mask;
    ring[i + 1] = base[i + 1] ^ odd_mask;
  }

  // The ring is taken downwards from its first tap, and without its byte 0.
  const auto after_tap = ring.begin() + 2 + (seed ^ position >> 16) % kLongLag;
  std::reverse_copy(after_tap, ring.end(),
                    std::reverse_copy(ring.begin() + 1, after_tap, line.begin()));
}

// The generator adds a chunk of values at a time, and the shuffle takes a word of them.
constexpr size_t kGeneratorChunk = 32;
constexpr size_t kStepsInAWord = sizeof(uint64_t);
static_assert(kPageSize % kGeneratorChunk == 0 && kGeneratorChunk % kStepsInAWord == 0);

// A value depends on none of the kShortLag before it, so that many can be added at once. The sums
// of a chunk are read again by the next chunk, which goes faster when they have left the
// processor's store buffer in between: so the lines take their chunks in turn. Only the first
// `stream_length` values of the stream are made, a multiple of the chunk.
template <size_t kSlices>
void RunGenerators(std::array<GeneratorLine, kSlices>& lines, size_t stream_length) {
  constexpr size_t kChunk = kGeneratorChunk;
  static_assert(kChunk <= kShortLag);
  static_assert((kStreamStart - kLongLag) % kChunk == 0, "the chunks fill the table");
  const size_t line_end = kStreamStart + stream_length;
  for (size_t n = kLongLag; n < line_end; n += kChunk) {
    for (GeneratorLine& line : lines) {
      std::array<uint8_t, kChunk> sums;
      for (size_t i = 0; i < kChunk; ++i) {
        sums[i] = static_cast<uint8_t>(line[n + i - kLongLag] + line[n + i - kShortLag]);
      }
      std::copy(sums.begin(), sums.end(), line.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
}

// Swaps each value with the table entry that the previous output selects, which leaves the
// keystream in its place. Every step waits for the one before it, so the processor is kept busy
// with the steps of several slices in turn.
template <size_t kSlices>
void ShuffleStepByStep(std::array<GeneratorLine, kSlices>& lines, size_t stream_length) {
  std::array<size_t, kSlices> previous;
  for (size_t slice = 0; slice < kSlices; ++slice) previous[slice] = lines[slice][kStreamStart - 1];
  for (size_t n = kStreamStart; n < kStreamStart + stream_length; ++n) {
    for (size_t slice = 0; slice < kSlices; ++slice) {
      uint8_t& entry = lines[slice][kTableStart + previous[slice]];
      previous[slice] = entry;
      std::swap(entry, lines[slice][n]);
    }
  }
}

// The same, with eight steps taking their values from one load and leaving their outputs with one
// store, so that a step stores only into the table. It pays where the words of all slices fit into
// the processor's registers.
uint64_t LoadWord(const uint8_t* at) {
  uint64_t word = 0;
  for (size_t k = 0; k < kStepsInAWord; ++k) word |= uint64_t{at[k]} << (8 * k);
  return word;
}

void StoreWord(uint8_t* at, uint64_t word) {
  for (size_t k = 0; k < kStepsInAWord; ++k) at[k] = static_cast<uint8_t>(word >> (8 * k));
}

template <size_t kSlices>
void ShuffleWordByWord(std::array<GeneratorLine, kSlices>& lines, size_t stream_length) {
  std::array<uint8_t, kSlices> previous;
  for (size_t slice = 0; slice < kSlices; ++slice) previous[slice] = lines[slice][kStreamStart - 1];
  for (size_t n = kStreamStart; n < kStreamStart + stream_length; n += kStepsInAWord) {
    std::array<uint64_t, kSlices> values;
    std::array<uint64_t, kSlices> outputs{};
    for (size_t slice = 0; slice < kSlices; ++slice) values[slice] = LoadWord(&lines[slice][n]);
    for (size_t k = 0; k < kStepsInAWord; ++k) {
      for (size_t slice = 0; slice < kSlices; ++slice) {
        uint8_t& entry = lines[slice][kTableStart + previous[slice]];
        previous[slice] = entry;
        entry = static_cast<uint8_t>(values[slice] >> (8 * k));
        outputs[slice] |= uint64_t{previous[slice]} << (8 * k);
      }
    }
    for (size_t slice = 0; slice < kSlices; ++slice) StoreWord(&lines[slice][n], outputs[slice]);
  }
}

// Measured on x86-64: with eight slices at once, the plain steps are faster.
template <size_t kSlices>
void ShuffleStreams(std::array<GeneratorLine, kSlices>& lines, size_t stream_length) {
  if constexpr (kSlices < 8) {
    ShuffleWordByWord(lines, stream_length);
  } else {
    ShuffleStepByStep(lines, stream_length);
  }
}

// The values that a lone slice of `size` bytes needs: whole chunks of them.
size_t StepsFor(size_t size) {
  const size_t chunks = (std::min<size_t>(size, kPageSize) + kGeneratorChunk - 1) / kGeneratorChunk;
  return chunks * kGeneratorChunk;
}

// Works through as many groups of kSlices slices as `data` has, and moves on past them. The last
// slice may be short; alone, it takes only as many steps as its bytes need, since each step
// gives the keystream of one byte.
template <size_t kSlices>
void ApplyToGroups(const CipherState::Base& base, MutableByteView& data, uint32_t& position) {
  while (data.size() > (kSlices - 1) * kPageSize) {
    std::array<GeneratorLine, kSlices> lines;
    for (GeneratorLine& line : lines) {
      SeedGenerator(base, position, line);
      position += kPageSize;
    }
    const size_t stream_length = kSlices == 1 ? StepsFor(data.size()) : kPageSize;
    RunGenerators(lines, stream_length);
    ShuffleStreams(lines, stream_length);
    for (const GeneratorLine& line : lines) {
      const MutableByteView slice = data.first(std::min<size_t>(data.size(), kPageSize));
      XorBytes(ByteView(line).subspan(kStreamStart), slice);
      data = data.subspan(slice.size());
    }
  }
}

}  // namespace

void ApplyKeystream(const CipherState::Base& base, MutableByteView data, uint32_t position) {
  ApplyToGroups<8>(base, data, position);
  ApplyToGroups<4>(base, data, position);
  ApplyToGroups<2>(base, data, position);
  ApplyToGroups<1>(base, data, position);
}

}  // namespace ko

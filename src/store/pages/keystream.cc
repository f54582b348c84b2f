#include "store/pages/keystream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/pages/page_layout.h"

namespace ko {
namespace {

constexpr uint32_t kSliceSeedMultiplier = 40503;
constexpr uint32_t kSliceSeedAddend = 12345;
constexpr size_t kShuffleTableSize = 256;

// The generator is additive: x[n] = x[n - kLongLag] + x[n - kShortLag]. Laid out in one line rather
// than in a ring, its values can be added many at a time: none depends on the kShortLag before it,
// so that many make a chunk. A chunk is added in whole vectors, kSumWidth values, of which the last
// few are wrong; the next chunk starts where the right ones end and writes those again. Each chunk
// then reads the last one's values at just the places where they were stored, which the processor
// can hand on from store to load before they reach its cache.
constexpr size_t kGeneratorChunk = kShortLag;
constexpr size_t kSumWidth = 48;  // three vectors of 16 bytes
static_assert(kSumWidth >= kGeneratorChunk && kSumWidth % 16 == 0);

// The line holds the starting values, then the shuffle table, then one value for each byte of the
// slice, and room for the last chunk to run over.
constexpr size_t kTableStart = kLongLag;
constexpr size_t kStreamStart = kTableStart + kShuffleTableSize;
constexpr size_t kGeneratedValues = kStreamStart + kPageSize - kLongLag;
constexpr size_t kChunksInALine = (kGeneratedValues + kGeneratorChunk - 1) / kGeneratorChunk;
using GeneratorLine =
    std::array<uint8_t, kLongLag + kChunksInALine * kGeneratorChunk + kSumWidth - kGeneratorChunk>;

// The shuffle takes a word of values at a time.
constexpr size_t kStepsInAWord = sizeof(uint64_t);
static_assert(kPageSize % kStepsInAWord == 0);

// A word of values at a time, the first value in its lowest byte.
uint64_t LoadWord(const uint8_t* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof(word));
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

void StoreWord(uint8_t* at, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(at, &word, sizeof(word));
}

// The starting values are made a word at a time, and so a few more than there are. The first chunk
// reads its own wrong values, and those come from here too; they land in the shuffle table, where
// that chunk writes them before any is used.
constexpr size_t kSeedSpan =
    (kLongLag + kSumWidth - kGeneratorChunk + kStepsInAWord - 1) / kStepsInAWord * kStepsInAWord;
static_assert(kSeedSpan <= kStreamStart);

// The base without its byte 0, taken downwards and round again: the starting values of every slice
// are one run of it, wherever its tap lies.
using SeedRing = std::array<uint8_t, kLongLag - 1 + kSeedSpan>;

SeedRing MakeSeedRing(const CipherState::Base& base) {
  SeedRing ring;
  for (size_t i = 0; i < kLongLag; ++i) ring[i] = base[kLongLag - i];
  for (size_t i = kLongLag; i < ring.size(); ++i) ring[i] = ring[i - kLongLag];
  return ring;
}

// 0xFF where the seed ring holds a byte from an even place of the base, which takes the other mask.
constexpr auto kEvenPlaces = [] {
  std::array<uint8_t, std::tuple_size_v<SeedRing>> even{};
  for (size_t i = 0; i < even.size(); ++i) even[i] = (kLongLag - i % kLongLag) % 2 == 0 ? 0xFF : 0;
  return even;
}();

// The values that the generator starts from, for the slice at `position`: the masked base, taken
// downwards from its first tap.
void SeedGenerator(const SeedRing& ring, uint32_t position, GeneratorLine& line) {
  constexpr uint64_t kEveryByte = 0x0101010101010101;
  const uint32_t seed = (position / kPageSize * kSliceSeedMultiplier + kSliceSeedAddend) & 0xFFFF;
  const uint64_t even_masks = (seed & 0xFF) * kEveryByte;
  const uint64_t odd_masks = (seed >> 8) * kEveryByte;
  const size_t start = kLongLag - 1 - (seed ^ position >> 16) % kLongLag;
  for (size_t at = 0; at < kSeedSpan; at += kStepsInAWord) {
    const uint64_t is_even = LoadWord(&kEvenPlaces[start + at]);
    const uint64_t masks = (even_masks & is_even) | (odd_masks & ~is_even);
    StoreWord(&line[at], LoadWord(&ring[start + at]) ^ masks);
  }
}

// Makes the values of the lines up to `stream_length` of the stream, or a few more. The chunks
// after the next also read a chunk's sums, across two of its stores, which the processor hands on
// only once they have reached its cache: so the lines take their chunks in turn.
template <size_t kSlices>
void RunGenerators(std::array<GeneratorLine, kSlices>& lines, size_t stream_length) {
  for (size_t n = kLongLag; n < kStreamStart + stream_length; n += kGeneratorChunk) {
    for (GeneratorLine& line : lines) {
      std::array<uint8_t, kSumWidth> sums;
      for (size_t i = 0; i < kSumWidth; ++i) {
        sums[i] = static_cast<uint8_t>(line[n + i - kLongLag] + line[n + i - kShortLag]);
      }
      std::copy(sums.begin(), sums.end(), line.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
}

// Swaps each value with the table entry that the previous output selects, which leaves the
// keystream in its place. Every step waits for the one before it, so the processor is kept busy
// with the steps of several slices in turn. Eight steps leave their outputs with one store, so that
// a step stores only into the table. Each slice's last output is kept in a whole word, which serves
// as an index as soon as it is loaded: a step waits for one load and nothing more, which a lone
// slice feels most.
template <size_t kSlices>
void ShuffleStreams(std::array<GeneratorLine, kSlices>& lines, size_t stream_length) {
  // Up to four slices, the values of eight steps come with one load each and stay in registers;
  // for more there are not registers enough, and each step takes its value from memory.
  constexpr bool kValuesInWords = kSlices <= 4;
  std::array<size_t, kSlices> previous;
  for (size_t slice = 0; slice < kSlices; ++slice) previous[slice] = lines[slice][kStreamStart - 1];
  for (size_t n = kStreamStart; n < kStreamStart + stream_length; n += kStepsInAWord) {
    std::array<uint64_t, kSlices> values{};
    if constexpr (kValuesInWords) {
      for (size_t slice = 0; slice < kSlices; ++slice) values[slice] = LoadWord(&lines[slice][n]);
    }
    std::array<uint64_t, kSlices> outputs{};
    for (size_t k = 0; k < kStepsInAWord; ++k) {
      for (size_t slice = 0; slice < kSlices; ++slice) {
        uint8_t& entry = lines[slice][kTableStart + previous[slice]];
        const uint8_t value =
            kValuesInWords ? static_cast<uint8_t>(values[slice] >> (8 * k)) : lines[slice][n + k];
        previous[slice] = entry;
        entry = value;
        outputs[slice] |= uint64_t{previous[slice]} << (8 * k);
      }
    }
    for (size_t slice = 0; slice < kSlices; ++slice) StoreWord(&lines[slice][n], outputs[slice]);
  }
}

// The steps that a lone slice of `size` bytes needs: whole words of them.
size_t StepsFor(size_t size) {
  const size_t words = (std::min<size_t>(size, kPageSize) + kStepsInAWord - 1) / kStepsInAWord;
  return words * kStepsInAWord;
}

// Works through as many groups of kSlices slices as `data` has, and moves on past them. The last
// slice may be short; alone, it takes only as many steps as its bytes need, since each step
// gives the keystream of one byte.
template <size_t kSlices>
void ApplyToGroups(const SeedRing& ring, MutableByteView& data, uint32_t& position) {
  while (data.size() > (kSlices - 1) * kPageSize) {
    std::array<GeneratorLine, kSlices> lines;
    for (GeneratorLine& line : lines) {
      SeedGenerator(ring, position, line);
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
  const SeedRing ring = MakeSeedRing(base);
  ApplyToGroups<kKeystreamSlicesAtOnce>(ring, data, position);
  ApplyToGroups<4>(ring, data, position);
  ApplyToGroups<2>(ring, data, position);
  ApplyToGroups<1>(ring, data, position);
}

}  // namespace ko

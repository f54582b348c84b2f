#include "store/pages/interleave.h"

#include <array>
#include <utility>

namespace ko {
namespace {

// A stripe is every 17th byte of a block. These are the first bytes of the stripes, in their order.
constexpr std::array<size_t, 17> kStripeStarts = {0,  7, 14, 4,  11, 1,  8, 15, 5,
                                                  12, 2, 9,  16, 6,  13, 3, 10};

// Calls `visit` with each place in the sequence and the position that the stripes reach there.
template <typename Visit>
constexpr void VisitStripes(size_t size, Visit visit) {
  size_t sequence = 0;
  for (const size_t start : kStripeStarts) {
    for (size_t position = start; position < size; position += kStripeStarts.size()) {
      visit(sequence++, position);
    }
  }
}

// Where each place of the sequence lies in a whole block, and the reverse. Most blocks are whole.
constexpr auto kWholeBlockPositions = [] {
  std::array<uint16_t, kInterleaveBlockSize> positions{};
  VisitStripes(kInterleaveBlockSize, [&positions](size_t sequence, size_t position) {
    positions[sequence] = static_cast<uint16_t>(position);
  });
  return positions;
}();
constexpr auto kWholeBlockSequence = [] {
  std::array<uint16_t, kInterleaveBlockSize> sequence{};
  for (size_t i = 0; i < kInterleaveBlockSize; ++i) {
    sequence[kWholeBlockPositions[i]] = static_cast<uint16_t>(i);
  }
  return sequence;
}();

// Both directions take each byte of the block from a fixed place of the source. Spelt out, a move
// is one load and one store, some three times faster than a loop over a table. A quarter of the
// block at a time keeps the expansions within what compilers take.
constexpr size_t kQuarter = kInterleaveBlockSize / 4;

// Kept out of line, where the compiler knows that the two do not overlap.
template <const std::array<uint16_t, kInterleaveBlockSize>& kFrom, size_t kStart, size_t... kTo>
[[gnu::noinline]] void TakeQuarter(uint8_t* __restrict block, const uint8_t* __restrict source,
                                   std::index_sequence<kTo...> /*places*/) {
  ((block[kStart + kTo] = source[kFrom[kStart + kTo]]), ...);
}

template <const std::array<uint16_t, kInterleaveBlockSize>& kFrom>
void TakeWholeBlock(uint8_t* block, const uint8_t* source) {
  constexpr auto kPlaces = std::make_index_sequence<kQuarter>();
  TakeQuarter<kFrom, 0>(block, source, kPlaces);
  TakeQuarter<kFrom, kQuarter>(block, source, kPlaces);
  TakeQuarter<kFrom, 2 * kQuarter>(block, source, kPlaces);
  TakeQuarter<kFrom, 3 * kQuarter>(block, source, kPlaces);
}

void InterleaveWholeBlock(MutableByteView block,
                          const std::array<uint8_t, kInterleaveBlockSize>& source,
                          InterleaveDirection direction) {
  if (direction == InterleaveDirection::kScatter) {
    TakeWholeBlock<kWholeBlockSequence>(block.data(), source.data());
  } else {
    TakeWholeBlock<kWholeBlockPositions>(block.data(), source.data());
  }
}

}  // namespace

void InterleaveBlocks(MutableByteView data, InterleaveDirection direction) {
  std::array<uint8_t, kInterleaveBlockSize> source;
  while (!data.empty()) {
    const MutableByteView block = data.first(CopyBytes(data, source));
    if (block.size() == kInterleaveBlockSize) {
      InterleaveWholeBlock(block, source, direction);
    } else if (direction == InterleaveDirection::kScatter) {
      VisitStripes(block.size(), [block, &source](size_t sequence, size_t position) {
        block[position] = source[sequence];
      });
    } else {
      VisitStripes(block.size(), [block, &source](size_t sequence, size_t position) {
        block[sequence] = source[position];
      });
    }
    data = data.subspan(block.size());
  }
}

}  // namespace ko

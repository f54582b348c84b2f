#include "store/pages/interleave.h"

#include <array>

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

}  // namespace

void InterleaveBlocks(MutableByteView data, InterleaveDirection direction) {
  std::array<uint8_t, kInterleaveBlockSize> source;
  while (!data.empty()) {
    const MutableByteView block = data.first(CopyBytes(data, source));
    if (direction == InterleaveDirection::kScatter) {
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

#include "store/pages/interleave.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Moves the bytes of a block of any length one at a time.
void InterleaveEachByte(MutableByteView block, InterleaveDirection direction) {
  std::array<uint8_t, kInterleaveBlockSize> source;
  CopyBytes(block, source);
  if (direction == InterleaveDirection::kScatter) {
    VisitStripes(block.size(), [block, &source](size_t sequence, size_t position) {
      block[position] = source[sequence];
    });
  } else {
    VisitStripes(block.size(), [block, &source](size_t sequence, size_t position) {
      block[sequence] = source[position];
    });
  }
}

#if defined(__SSE2__)

// A whole block is a table of rows of 17 bytes, 30 of them and two bytes more, whose columns are
// the stripes: column s holds the stripe that starts at s. Both directions turn the table on its
// side, sixteen rows and sixteen columns at a time, while the seventeenth column and the two last
// bytes move one by one. Every byte is read before any is written, so the block needs no copy.
constexpr size_t kRowSize = kStripeStarts.size();
constexpr size_t kWholeRows = kInterleaveBlockSize / kRowSize;
constexpr size_t kLastRowSize = kInterleaveBlockSize % kRowSize;
constexpr size_t kSquare = sizeof(__m128i);
static_assert(kWholeRows < 2 * kSquare && kRowSize == kSquare + 1);

// Where in the sequence each column begins.
constexpr auto kColumnStarts = [] {
  std::array<size_t, kRowSize> starts{};
  VisitStripes(kInterleaveBlockSize, [&starts](size_t sequence, size_t position) {
    if (position < kRowSize) starts[position] = sequence;
  });
  return starts;
}();

// An array, since a vector's alignment does not survive as a template argument.
using Square = __m128i[kSquare];

// Row i of the square becomes its column i. Four stages each pair the rows up and interleave
// them, a byte at a time, then two, four and eight.
void TurnSquare(Square& rows) {
  Square turned;
  for (size_t i = 0; i < kSquare; i += 2) {
    turned[i] = _mm_unpacklo_epi8(rows[i], rows[i + 1]);
    turned[i + 1] = _mm_unpackhi_epi8(rows[i], rows[i + 1]);
  }
  for (size_t group = 0; group < kSquare; group += 4) {
    for (size_t i = 0; i < 2; ++i) {
      rows[group + 2 * i] = _mm_unpacklo_epi16(turned[group + i], turned[group + i + 2]);
      rows[group + 2 * i + 1] = _mm_unpackhi_epi16(turned[group + i], turned[group + i + 2]);
    }
  }
  for (size_t group = 0; group < kSquare; group += 8) {
    for (size_t i = 0; i < 4; ++i) {
      turned[group + 2 * i] = _mm_unpacklo_epi32(rows[group + i], rows[group + i + 4]);
      turned[group + 2 * i + 1] = _mm_unpackhi_epi32(rows[group + i], rows[group + i + 4]);
    }
  }
  for (size_t i = 0; i < kSquare / 2; ++i) {
    rows[2 * i] = _mm_unpacklo_epi64(turned[i], turned[i + kSquare / 2]);
    rows[2 * i + 1] = _mm_unpackhi_epi64(turned[i], turned[i + kSquare / 2]);
  }
}

// Sixteen bytes from `at`, or as many as the block has, and zeros after them.
__m128i LoadUpTo(const uint8_t* block, size_t at) {
  if (at + kSquare <= kInterleaveBlockSize) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
  }
  std::array<uint8_t, kSquare> bytes{};
  std::copy(block + std::min(at, kInterleaveBlockSize), block + kInterleaveBlockSize,
            bytes.begin());
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
}

// Sixteen bytes to `at`, or as many as the block has room for.
void StoreUpTo(uint8_t* block, size_t at, __m128i bytes) {
  if (at + kSquare <= kInterleaveBlockSize) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + at), bytes);
    return;
  }
  std::array<uint8_t, kSquare> kept;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(kept.data()), bytes);
  std::copy_n(kept.begin(), kInterleaveBlockSize - at, block + at);
}

// The bytes that the squares leave: the last column and then the last row, as the sequence has
// them and as the block has them.
struct RestPlace {
  size_t sequence;
  size_t position;
};
constexpr auto kRest = [] {
  std::array<RestPlace, kWholeRows + kLastRowSize> rest{};
  for (size_t row = 0; row < kWholeRows; ++row) {
    rest[row] = {kColumnStarts[kSquare] + row, row * kRowSize + kSquare};
  }
  for (size_t column = 0; column < kLastRowSize; ++column) {
    rest[kWholeRows + column] = {kColumnStarts[column] + kWholeRows,
                                 kWholeRows * kRowSize + column};
  }
  return rest;
}();
using Rest = std::array<uint8_t, kRest.size()>;

template <size_t RestPlace::*kFrom>
Rest TakeRest(const uint8_t* block) {
  Rest rest;
#pragma GCC unroll 32
  for (size_t i = 0; i < rest.size(); ++i) rest[i] = block[kRest[i].*kFrom];
  return rest;
}

template <size_t RestPlace::*kTo>
void PutRest(const Rest& rest, uint8_t* block) {
#pragma GCC unroll 32
  for (size_t i = 0; i < rest.size(); ++i) block[kRest[i].*kTo] = rest[i];
}

// The loops of both directions are spelt out, so that every place is known when compiling and the
// tests for the end of the block fall away.

// Each column's run of the sequence becomes its place in every row.
void ScatterWholeBlock(uint8_t* block) {
  Square upper;
  Square lower;
#pragma GCC unroll 32
  for (size_t column = 0; column < kSquare; ++column) {
    upper[column] = LoadUpTo(block, kColumnStarts[column]);
    lower[column] = LoadUpTo(block, kColumnStarts[column] + kSquare);
  }
  const Rest rest = TakeRest<&RestPlace::sequence>(block);

  TurnSquare(upper);
  TurnSquare(lower);
#pragma GCC unroll 32
  for (size_t row = 0; row < kWholeRows; ++row) {
    StoreUpTo(block, row * kRowSize, row < kSquare ? upper[row] : lower[row - kSquare]);
  }
  PutRest<&RestPlace::position>(rest, block);
}

// Each row gives its byte to every column's run. A column's second run ends in the next column's
// first, where it leaves a byte or two that the first runs then overwrite.
void GatherWholeBlock(uint8_t* block) {
  Square upper;
  Square lower;
#pragma GCC unroll 32
  for (size_t row = 0; row < kSquare; ++row) {
    upper[row] = LoadUpTo(block, row * kRowSize);
    lower[row] = LoadUpTo(block, (row + kSquare) * kRowSize);
  }
  const Rest rest = TakeRest<&RestPlace::position>(block);

  TurnSquare(upper);
  TurnSquare(lower);
#pragma GCC unroll 32
  for (size_t column = 0; column < kSquare; ++column) {
    StoreUpTo(block, kColumnStarts[column] + kSquare, lower[column]);
  }
#pragma GCC unroll 32
  for (size_t column = 0; column < kSquare; ++column) {
    StoreUpTo(block, kColumnStarts[column], upper[column]);
  }
  PutRest<&RestPlace::sequence>(rest, block);
}

void InterleaveWholeBlock(MutableByteView block, InterleaveDirection direction) {
  if (direction == InterleaveDirection::kScatter) {
    ScatterWholeBlock(block.data());
  } else {
    GatherWholeBlock(block.data());
  }
}

#else

// Without vectors, a whole block moves like any other.
void InterleaveWholeBlock(MutableByteView block, InterleaveDirection direction) {
  InterleaveEachByte(block, direction);
}

#endif

}  // namespace

void InterleaveBlocks(MutableByteView data, InterleaveDirection direction) {
  while (!data.empty()) {
    const MutableByteView block = data.first(std::min(data.size(), kInterleaveBlockSize));
    if (block.size() == kInterleaveBlockSize) {
      InterleaveWholeBlock(block, direction);
    } else {
      InterleaveEachByte(block, direction);
    }
    data = data.subspan(block.size());
  }
}

}  // namespace ko

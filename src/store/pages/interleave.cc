#include "store/pages/interleave.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "store/pages/byte_lanes.h"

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

// A whole block is a table of rows of 17 bytes, 30 of them and two bytes more, whose columns are
// the stripes: column s holds the stripe that starts at s. Both directions turn the table on its
// side in two squares of sixteen rows and sixteen columns, while the seventeenth column and the two
// last bytes move one by one. Every byte is read before any is written, so the block needs no copy.
constexpr size_t kRowSize = kStripeStarts.size();
constexpr size_t kWholeRows = kInterleaveBlockSize / kRowSize;
constexpr size_t kLastRowSize = kInterleaveBlockSize % kRowSize;
constexpr size_t kSquare = kInterleavedLane;
constexpr size_t kSquares = 2;
static_assert(kWholeRows < kSquares * kSquare && kRowSize == kSquare + 1);

// Where in the sequence each column begins.
constexpr auto kColumnStarts = [] {
  std::array<size_t, kRowSize> starts{};
  VisitStripes(kInterleaveBlockSize, [&starts](size_t sequence, size_t position) {
    if (position < kRowSize) starts[position] = sequence;
  });
  return starts;
}();

// The columns of the squares in the order in which their runs follow each other in the sequence.
constexpr auto kColumnsInSequence = [] {
  std::array<size_t, kSquare> columns{};
  for (size_t column = 0; column < columns.size(); ++column) columns[column] = column;
  std::sort(columns.begin(), columns.end(),
            [](size_t a, size_t b) { return kColumnStarts[a] < kColumnStarts[b]; });
  return columns;
}();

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

// A vector of bytes from `at`, or as many as the block has, and zeros after them.
template <typename LanesOfAWidth>
[[gnu::always_inline]] inline void LoadUpTo(const uint8_t* block, size_t at,
                                            typename LanesOfAWidth::Vector& lanes) {
  constexpr size_t kWidth = sizeof(lanes);
  if (at + kWidth <= kInterleaveBlockSize) {
    LoadVector(block + at, lanes);
    return;
  }
  std::array<uint8_t, kWidth> bytes{};
  std::copy(block + std::min(at, kInterleaveBlockSize), block + kInterleaveBlockSize,
            bytes.begin());
  LoadVector(bytes.data(), lanes);
}

// A vector of bytes to `at`, or as many as the block has room for.
template <typename LanesOfAWidth>
[[gnu::always_inline]] inline void StoreUpTo(uint8_t* block, size_t at,
                                             const typename LanesOfAWidth::Vector& lanes) {
  constexpr size_t kWidth = sizeof(lanes);
  if (at + kWidth <= kInterleaveBlockSize) {
    StoreVector(lanes, block + at);
    return;
  }
  std::array<uint8_t, kWidth> kept;
  StoreVector(lanes, kept.data());
  std::copy_n(kept.begin(), kInterleaveBlockSize - at, block + at);
}

// Each 16 bytes of a vector hold a row of one square: narrow lanes take one square at a time, wide
// lanes both at once.
template <typename LanesOfAWidth>
class BlockSquares {
 public:
  // Each column's run of the sequence becomes its place in every row.
  [[gnu::always_inline]] static void Scatter(uint8_t* block) {
    std::array<Rows, kPasses> squares;
    for (size_t pass = 0; pass < kPasses; ++pass) {
#pragma GCC unroll 16
      for (size_t column = 0; column < kSquare; ++column) {
        LoadUpTo<LanesOfAWidth>(block, kColumnStarts[column] + pass * kSquare,
                                squares[pass][column]);
      }
    }
    const Rest rest = TakeRest<&RestPlace::sequence>(block);

    for (Rows& square : squares) Turn(square);
    for (size_t pass = 0; pass < kPasses; ++pass) {
#pragma GCC unroll 16
      for (size_t row = 0; row < kSquare; ++row) {
        StoreRows(block, (pass * kSquare + row) * kRowSize, squares[pass][row]);
      }
    }
    PutRest<&RestPlace::position>(rest, block);
  }

  // Each row gives its byte to every column's run. A column's run ends in the next one's, where it
  // leaves a byte or two that the next one then overwrites.
  [[gnu::always_inline]] static void Gather(uint8_t* block) {
    std::array<Rows, kPasses> squares;
    for (size_t pass = 0; pass < kPasses; ++pass) {
#pragma GCC unroll 16
      for (size_t row = 0; row < kSquare; ++row) {
        LoadRows(block, (pass * kSquare + row) * kRowSize, squares[pass][row]);
      }
    }
    const Rest rest = TakeRest<&RestPlace::position>(block);

    for (Rows& square : squares) Turn(square);
    for (size_t pass = kPasses; pass-- > 0;) {
#pragma GCC unroll 16
      for (const size_t column : kColumnsInSequence) {
        StoreUpTo<LanesOfAWidth>(block, kColumnStarts[column] + pass * kSquare,
                                 squares[pass][column]);
      }
    }
    PutRest<&RestPlace::sequence>(rest, block);
  }

 private:
  using Lanes = typename LanesOfAWidth::Vector;
  using Lane = NarrowLanes::Vector;
  static constexpr size_t kWidth = sizeof(Lanes);
  static constexpr size_t kSquaresAtOnce = kWidth / kSquare;
  static constexpr size_t kPasses = kSquares / kSquaresAtOnce;
  using Rows = std::array<Lanes, kSquare>;

  // Pairs the rows `distance` apart in each group of twice as many, and interleaves them in
  // elements of kElement bytes.
  template <size_t kElement>
  [[gnu::always_inline]] static void InterleaveStage(const Rows& from, size_t distance,
                                                     Rows& into) {
    for (size_t group = 0; group < kSquare; group += 2 * distance) {
      for (size_t i = 0; i < distance; ++i) {
        Lanes first = from[group + i];
        Lanes second = from[group + i + distance];
        InterleaveLanes<kElement>(first, second);
        into[group + 2 * i] = first;
        into[group + 2 * i + 1] = second;
      }
    }
  }

  // Row i of each square becomes its column i. Four stages each pair the rows up and interleave
  // them, a byte at a time, then two, four and eight.
  [[gnu::always_inline]] static void Turn(Rows& rows) {
    Rows turned;
    InterleaveStage<1>(rows, 1, turned);
    InterleaveStage<2>(turned, 2, rows);
    InterleaveStage<4>(rows, 4, turned);
    InterleaveStage<8>(turned, 8, rows);
  }

  // The rows at `at` of each square taken at once.
  [[gnu::always_inline]] static void LoadRows(const uint8_t* block, size_t at, Lanes& rows) {
    if constexpr (kSquaresAtOnce == 1) {
      LoadUpTo<NarrowLanes>(block, at, rows);
    } else {
      Lane upper;
      Lane lower;
      LoadUpTo<NarrowLanes>(block, at, upper);
      LoadUpTo<NarrowLanes>(block, at + kSquare * kRowSize, lower);
      Join(upper, lower, std::make_index_sequence<kWidth>(), rows);
    }
  }

  // Each square's row, to `at` in that square, where the table has it.
  [[gnu::always_inline]] static void StoreRows(uint8_t* block, size_t at, const Lanes& rows) {
    if constexpr (kSquaresAtOnce == 1) {
      if (at < kWholeRows * kRowSize) StoreUpTo<NarrowLanes>(block, at, rows);
    } else {
      Lane row;
      Split<0>(rows, std::make_index_sequence<kSquare>(), row);
      StoreUpTo<NarrowLanes>(block, at, row);
      const size_t lower_at = at + kSquare * kRowSize;
      if (lower_at < kWholeRows * kRowSize) {
        Split<kSquare>(rows, std::make_index_sequence<kSquare>(), row);
        StoreUpTo<NarrowLanes>(block, lower_at, row);
      }
    }
  }

  template <size_t... kBytes>
  [[gnu::always_inline]] static void Join(const Lane& upper, const Lane& lower,
                                          std::index_sequence<kBytes...> /*bytes*/, Lanes& joined) {
    joined = __builtin_shufflevector(upper, lower, kBytes...);
  }

  // Takes the 16 bytes of `lanes` from kFirst on.
  template <size_t kFirst, size_t... kBytes>
  [[gnu::always_inline]] static void Split(const Lanes& lanes,
                                           std::index_sequence<kBytes...> /*bytes*/, Lane& lane) {
    lane = __builtin_shufflevector(lanes, lanes, (kFirst + kBytes)...);
  }
};

// A short block's stripes are the first bytes of a whole block's, so a short block can be turned as
// the start of a whole one, in a spare block, with each stripe's run of the sequence moved between
// where the short block has it and where the whole one does. A run is moved as a fixed number of
// bytes, at least its longest, into spare room after it; runs are moved in the order of the
// sequence, so that each overwrites what the one before it carried too far. The bytes of a spare
// block that the short one does not fill are left unset: they reach only places beyond its end.
constexpr size_t kRunMove = 32;
constexpr size_t kLongestRun = (kInterleaveBlockSize + kRowSize - 1) / kRowSize;
static_assert(kLongestRun <= kRunMove);
using SpareBlock = std::array<uint8_t, kInterleaveBlockSize + kRunMove>;

// A stripe's run has a byte for each whole row of the block, and one more where the stripe starts
// within the last, short row. For each length of that row, this counts the stripes before each one
// that have the byte more.
constexpr auto kLongerRunsBefore = [] {
  std::array<std::array<uint8_t, kRowSize>, kRowSize> before{};
  for (size_t last_row = 0; last_row < kRowSize; ++last_row) {
    for (size_t stripe = 1; stripe < kRowSize; ++stripe) {
      const bool longer = kStripeStarts[stripe - 1] < last_row;
      before[last_row][stripe] = static_cast<uint8_t>(before[last_row][stripe - 1] + longer);
    }
  }
  return before;
}();

// Where the run of each stripe, in the order of the stripes, begins in a block of `size` bytes.
class RunStarts {
 public:
  constexpr explicit RunStarts(size_t size)
      : rows_(size / kRowSize), longer_before_(kLongerRunsBefore[size % kRowSize]) {}
  constexpr size_t operator[](size_t stripe) const {
    return stripe * rows_ + longer_before_[stripe];
  }

 private:
  size_t rows_;
  const std::array<uint8_t, kRowSize>& longer_before_;
};
constexpr RunStarts kWholeRunStarts(kInterleaveBlockSize);

template <typename LanesOfAWidth>
[[gnu::always_inline]] inline void ScatterShortBlock(MutableByteView block) {
  SpareBlock sequence;
  SpareBlock whole;
  CopyBytes(block, sequence);
  const RunStarts starts(block.size());
#pragma GCC unroll 17
  for (size_t stripe = 0; stripe < kRowSize; ++stripe) {
    std::memcpy(&whole[kWholeRunStarts[stripe]], &sequence[starts[stripe]], kRunMove);
  }
  BlockSquares<LanesOfAWidth>::Scatter(whole.data());
  CopyBytes(ByteView(whole).first(block.size()), block);
}

template <typename LanesOfAWidth>
[[gnu::always_inline]] inline void GatherShortBlock(MutableByteView block) {
  SpareBlock whole;
  SpareBlock sequence;
  CopyBytes(block, whole);
  BlockSquares<LanesOfAWidth>::Gather(whole.data());
  const RunStarts starts(block.size());
#pragma GCC unroll 17
  for (size_t stripe = 0; stripe < kRowSize; ++stripe) {
    std::memcpy(&sequence[starts[stripe]], &whole[kWholeRunStarts[stripe]], kRunMove);
  }
  CopyBytes(ByteView(sequence).first(block.size()), block);
}

// Below this size a block's bytes are moved one at a time for less than a whole block costs.
constexpr size_t kShortestTurnedBlock = 32;

template <typename LanesOfAWidth>
[[gnu::always_inline]] inline void InterleaveBlocksIn(MutableByteView data,
                                                      InterleaveDirection direction) {
  while (!data.empty()) {
    const MutableByteView block = data.first(std::min(data.size(), kInterleaveBlockSize));
    if (block.size() < kShortestTurnedBlock) {
      InterleaveEachByte(block, direction);
    } else if (block.size() < kInterleaveBlockSize) {
      if (direction == InterleaveDirection::kScatter) {
        ScatterShortBlock<LanesOfAWidth>(block);
      } else {
        GatherShortBlock<LanesOfAWidth>(block);
      }
    } else if (direction == InterleaveDirection::kScatter) {
      BlockSquares<LanesOfAWidth>::Scatter(block.data());
    } else {
      BlockSquares<LanesOfAWidth>::Gather(block.data());
    }
    data = data.subspan(block.size());
  }
}

using BlocksInterleaver = void (*)(MutableByteView, InterleaveDirection);

void InterleaveBlocksInNarrowLanes(MutableByteView data, InterleaveDirection direction) {
  InterleaveBlocksIn<NarrowLanes>(data, direction);
}

KO_WIDE_LANES void InterleaveBlocksInWideLanes(MutableByteView data,
                                               InterleaveDirection direction) {
  InterleaveBlocksIn<WideLanes>(data, direction);
}

BlocksInterleaver BlocksInterleaverFor(size_t vector_size) {
  return ForVectorSize<BlocksInterleaver>(vector_size, InterleaveBlocksInNarrowLanes,
                                          InterleaveBlocksInWideLanes);
}

}  // namespace

void InterleaveBlocks(MutableByteView data, InterleaveDirection direction) {
  static const BlocksInterleaver interleave = BlocksInterleaverFor(WidestVectorSize());
  interleave(data, direction);
}

bool InterleaveBlocksInVectorsOf(size_t vector_size, MutableByteView data,
                                 InterleaveDirection direction) {
  const BlocksInterleaver interleave = BlocksInterleaverFor(vector_size);
  if (interleave == nullptr) return false;
  interleave(data, direction);
  return true;
}

}  // namespace ko
